// A desktop theme chooses colours and drawing, never the templates' font or geometry: with the
// theme's fonts set for the application and for single widget classes (as platform themes do),
// every control, its parts and its popups keep the template font, and the tabs keep to it.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTabBar>

#include <ostream>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/testing_qt.h"
#include "window_fixture.h"

namespace test {
namespace {

using platform::testing::ControlWidget;
using platform::testing::WidgetOf;

struct ThemeFont {
    const char* name;
    const char* widgetClass;  // null: the application's font
    QFont font;
};

void PrintTo(const ThemeFont& theme, std::ostream* out) {
    *out << theme.name;
}

QFont Font(const char* family, int points, QFont::Weight weight = QFont::Normal,
           bool italic = false) {
    QFont font(QString::fromLatin1(family), points, weight, italic);
    return font;
}

class TemplateLookTest : public WindowTest, public ::testing::WithParamInterface<ThemeFont> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        saved_ = QApplication::font();
        if (GetParam().widgetClass == nullptr) {
            QApplication::setFont(GetParam().font);
        } else {
            QApplication::setFont(GetParam().font, GetParam().widgetClass);
        }
    }
    void TearDown() override {
        if (GetParam().widgetClass != nullptr) {
            // A class font cannot be removed: the application's font takes its place.
            QApplication::setFont(saved_, GetParam().widgetClass);
        }
        QApplication::setFont(saved_);
        WindowTest::TearDown();
    }

    static void ExpectTemplateFont(const QWidget* widget, const std::string& what) {
        const QFontInfo info(widget->font());
        EXPECT_EQ(info.family(), "Liberation Sans") << what;
        EXPECT_EQ(info.pointSize(), 8) << what;
        EXPECT_EQ(info.weight(), QFont::Normal) << what;
        EXPECT_FALSE(info.italic()) << what;
    }

private:
    QFont saved_;
};

TEST_P(TemplateLookTest, ControlsTheirPartsAndPopupsKeepTheTemplateFont) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    auto* tab = static_cast<CTabCtrl*>(dialog.GetDlgItem(kTab));
    tab->InsertItem(0, "First");
    tab->InsertItem(1, "Second");
    dialog.ShowWindow(SW_SHOW);
    platform::testing::ProcessEvents();

    for (const ControlTemplate& control : kMainControls) {
        QWidget* widget = ControlWidget(dialog, control.id);
        if (widget == nullptr) {
            continue;
        }
        const std::string name = "control " + std::to_string(control.id);
        ExpectTemplateFont(widget, name);
        for (const QWidget* part : widget->findChildren<QWidget*>()) {
            ExpectTemplateFont(part, name + " part " + part->metaObject()->className());
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            ExpectTemplateFont(combo->view(), name + " list");
            ExpectTemplateFont(combo->view()->window(), name + " popup");
        }
    }
}

// Each tab is its caption in the template font and a fixed padding: all tabs fit the tab
// control side by side, whatever the theme's font would make of them.
TEST_P(TemplateLookTest, TabsAreSizedFromTheTemplateFont) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    auto* tab = static_cast<CTabCtrl*>(dialog.GetDlgItem(kTab));
    const char* captions[] = {"First", "Second"};
    for (int i = 0; i < 2; ++i) {
        tab->InsertItem(i, captions[i]);
    }
    dialog.ShowWindow(SW_SHOW);
    platform::testing::ProcessEvents();

    auto* bar = ControlWidget(dialog, kTab)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const QFontMetrics metrics(WidgetOf(dialog)->font());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(bar->tabRect(i).width(), metrics.horizontalAdvance(captions[i]) + 12);
        EXPECT_LE(bar->tabRect(i).right(), bar->width());
    }
}

// A font the program gives a control stays the control's, as the template font would, when the
// theme's fonts change.
TEST_P(TemplateLookTest, AFontSetByTheProgramIsKept) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(kMainDialog));
    CWnd* edit = dialog.GetDlgItem(kEdit);
    ASSERT_NE(edit, nullptr);
    CFont narrow;
    ASSERT_TRUE(narrow.CreateFontLike(*edit->GetFont(), "Courier New", 80));
    edit->SetFont(&narrow);
    dialog.ShowWindow(SW_SHOW);
    platform::testing::ProcessEvents();
    if (GetParam().widgetClass == nullptr) {
        QApplication::setFont(GetParam().font);
    } else {
        QApplication::setFont(GetParam().font, GetParam().widgetClass);
    }
    platform::testing::ProcessEvents();

    const QFont font = ControlWidget(dialog, kEdit)->font();
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Mono");
    EXPECT_EQ(QFontInfo(font).pointSize(), 8);
    EXPECT_EQ(font.stretch(), 80);
    ExpectTemplateFont(ControlWidget(dialog, kPassword), "the other edit");
}

INSTANTIATE_TEST_SUITE_P(
    Themes, TemplateLookTest,
    ::testing::Values(ThemeFont{"ApplicationFont", nullptr, Font("DejaVu Sans", 14)},
                      ThemeFont{"BoldItalicApplicationFont", nullptr,
                                Font("DejaVu Serif", 11, QFont::Bold, true)},
                      ThemeFont{"TabBarFont", "QTabBar", Font("DejaVu Sans", 13, QFont::Bold)},
                      ThemeFont{"ComboBoxFont", "QComboBox", Font("DejaVu Sans", 13, QFont::Bold)},
                      ThemeFont{"ComboMenuItemFont", "QComboMenuItem",
                                Font("DejaVu Sans", 13, QFont::Bold)},
                      ThemeFont{"CheckBoxFont", "QCheckBox", Font("DejaVu Sans", 12, QFont::Bold)},
                      ThemeFont{"HeaderFont", "QHeaderView", Font("DejaVu Sans", 12, QFont::Bold)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
