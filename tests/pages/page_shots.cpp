// Not a test: pictures of the main dialog on each page, with the simulated adapter
// associated and traffic flowing, in the light palette and a dark one, and of the small
// dialogs (country, XP, advanced settings), for looking at with an image viewer:
//
//   build/default/tests/pages/page_shots --gtest_also_run_disabled_tests [dir]
//
// writes <dir>/<page>-light.png and -dark.png (dir: /tmp/corvane-shots).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "dark_palette.h"
#include "monitor_page_fixture.h"
#include "pages/advanced_settings_dlg.h"
#include "pages/country_selector_dlg.h"
#include "pages/xp_config_dlg.h"
#include "platform/testing_qt.h"

namespace test {
namespace {

QString g_dir = "/tmp/corvane-shots";

void Save(CWnd& window, const QString& name) {
    QWidget* widget = platform::testing::WidgetOf(window);
    // Pictured as the user sees it: the window in front is the active one, which some styles
    // draw differently from the windows behind it.
    widget->activateWindow();
    platform::testing::ProcessEvents();
    widget->grab().toImage().save(g_dir + "/" + name + ".png");
}

class PageShots : public MonitorPageTest {};

TEST_F(PageShots, DISABLED_Write) {
    QDir().mkpath(g_dir);
    Open();
    for (int i = 0; i < 8; ++i)
        Settle();
    const char* names[] = {"status",      "configuration", "profile",
                           "site-survey", "statistics",    "about"};
    const QPalette light = QApplication::palette();
    for (auto [palette, suffix] : {std::pair{light, "-light"}, std::pair{DarkPalette(), "-dark"}}) {
        QApplication::setPalette(palette);
        platform::testing::ProcessEvents();
        for (int page = 0; page < 6; ++page) {
            dialog->SelectTab(page);
            for (int tick = 0; tick < 3; ++tick) {
                Settle();
                platform::testing::FireTimer(*g_currentPage, 1);
            }
            Save(*dialog, QString(names[page]) + suffix);
        }
        for (auto [modal, name] :
             {std::pair{static_cast<CDialog*>(new CCountrySelectorDlg), "country"},
              std::pair{static_cast<CDialog*>(new CXPConfigDlg), "xp"},
              std::pair{static_cast<CDialog*>(new CAdvancedSettingsDlg), "advanced"}}) {
            modals.QueueAction([&, name](CWnd& shown) { Save(shown, QString(name) + suffix); });
            modal->DoModal();
            delete modal;
        }
    }
    QApplication::setPalette(light);
}

// The meters' text stands partly on the bar and partly beside it only while the signal is weak.
class PageShotsWeakSignal : public MonitorPageTest {
protected:
    PageShotsWeakSignal() {
        std::string environment = kPageEnvironment;
        environment.replace(environment.find("Signal=80"), 9, "Signal=20");
        WlanSim_LoadConfigText(environment.c_str());
    }
};

TEST_F(PageShotsWeakSignal, DISABLED_Write) {
    QDir().mkpath(g_dir);
    Open();
    for (int i = 0; i < 8; ++i)
        Settle();
    const QPalette light = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    platform::testing::ProcessEvents();
    // The page opened before the link came up: its refresh notes the link, and its channel
    // timer, which runs more often for a user, shows the channel.
    platform::testing::FireTimer(*g_currentPage, 1);
    platform::testing::FireTimer(*g_currentPage, 2);
    Save(*dialog, "status-weak-dark");
    QApplication::setPalette(light);
}

}  // namespace
}  // namespace test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        test::g_dir = argv[1];
    return RUN_ALL_TESTS();
}
