/*
 * Holds the dialog, menu and image resources to the properties the window code depends on. The
 * dialog tests walk the table from res::DialogTemplates() and look single templates up through
 * Find, with kPages and kPopups as the independent list of what the table must contain. The menu
 * test pins command numbers to positions, and the image tests load files through Qt from the paths
 * that res::IconPath and res::BitmapPath give. The tests share constants but no changing state, so
 * their order does not matter.
 */
#include "resources/dialog_templates.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

// A combo box's template height is that of its dropped-down list, which may reach past
// the dialog; closed, it is one line high.
constexpr int kClosedComboHeight = 14;

// Returns the first template with this id, or null when there is none, so callers assert the
// result before using it. The pointer refers to an element of the range res::DialogTemplates()
// yields and is valid no longer than that element.
const DialogTemplate* Find(int id) {
    for (const DialogTemplate& dialog : res::DialogTemplates()) {
        if (dialog.id == id) {
            return &dialog;
        }
    }
    return nullptr;
}

std::string Describe(const DialogTemplate& dialog, const ControlTemplate& control) {
    return "template " + std::to_string(dialog.id) + ", control " + std::to_string(control.id) +
           " \"" + std::string(control.text) + "\"";
}

// A new template must be added here or to kPopups: the registration test compares the table's size
// with both lists together, 6 + 4 = 10.
constexpr int kPages[] = {res::IDD_STATUS_TAB,     res::IDD_CONFIGURATION_TAB,
                          res::IDD_PROFILE_TAB,    res::IDD_SITE_SURVEY_TAB,
                          res::IDD_STATISTICS_TAB, res::IDD_ABOUT_TAB};
constexpr int kPopups[] = {res::IDD_MAIN, res::IDD_ADVANCED_SETTINGS, res::IDD_XP_CONFIG,
                           res::IDD_COUNTRY_SELECTOR};

TEST(DialogTemplates, EveryTemplateIsRegisteredOnce) {
    auto templates = res::DialogTemplates();
    // The size catches a template that is in neither list; the counts below catch one that is
    // missing or doubled. Both are needed: with one id doubled and another missing the size would
    // still be 10.
    EXPECT_EQ(templates.size(), std::size(kPages) + std::size(kPopups));
    for (auto ids : {std::span<const int>(kPages), std::span<const int>(kPopups)}) {
        for (int id : ids) {
            EXPECT_EQ(std::ranges::count(templates, id, &DialogTemplate::id), 1) << id;
        }
    }
}

TEST(DialogTemplates, EveryControlLiesInsideItsDialog) {
    for (const DialogTemplate& dialog : res::DialogTemplates()) {
        for (const ControlTemplate& control : dialog.controls) {
            bool combo = control.kind == ControlKind::DropDownList ||
                         control.kind == ControlKind::DropDownCombo;
            // A combo box with a height of 80 at y 100 therefore has to fit down to 114, not 180.
            // One lower than 14 keeps its own height.
            int height = combo ? std::min(control.cy, kClosedComboHeight) : control.cy;
            EXPECT_TRUE(control.x >= 0 && control.y >= 0 && control.cx > 0 && control.cy > 0 &&
                        control.x + control.cx <= dialog.cx && control.y + height <= dialog.cy)
                << Describe(dialog, control);
        }
    }
}

TEST(DialogTemplates, NoTwoAddressedControlsOfATemplateShareAnId) {
    for (const DialogTemplate& dialog : res::DialogTemplates()) {
        std::set<int> seen;
        for (const ControlTemplate& control : dialog.controls) {
            // Controls with kNoId may repeat, as nothing tells them apart by id. The set is new
            // for each dialog, so two dialogs may use the same id.
            if (control.id != platform::kNoId) {
                EXPECT_TRUE(seen.insert(control.id).second) << Describe(dialog, control);
            }
        }
    }
}

TEST(DialogTemplates, PagesAreChildrenThatFitOverTheTabControl) {
    const DialogTemplate* main = Find(res::IDD_MAIN);
    ASSERT_NE(main, nullptr);
    auto tab = std::ranges::find(main->controls, res::main_dlg::IDC_TAB, &ControlTemplate::id);
    ASSERT_NE(tab, main->controls.end());
    for (int id : kPages) {
        const DialogTemplate* page = Find(id);
        ASSERT_NE(page, nullptr) << id;
        EXPECT_TRUE(page->child) << id;
        EXPECT_EQ(page->x, 13) << id;
        EXPECT_EQ(page->y, 22) << id;
        // Page and tab control are both measured in the main dialog's coordinates, so their edges
        // compare directly. A page 280 wide at x 13 needs the tab control to reach at least 293.
        EXPECT_LE(page->x + page->cx, tab->x + tab->cx) << id;
        EXPECT_LE(page->y + page->cy, tab->y + tab->cy) << id;
    }
    for (int id : kPopups) {
        const DialogTemplate* popup = Find(id);
        ASSERT_NE(popup, nullptr) << id;
        EXPECT_FALSE(popup->child) << id;
        EXPECT_FALSE(popup->caption.empty()) << id;
    }
}

// The tray icon replaces the items by position, so their order is part of the contract.
TEST(MenuTemplates, TrayMenuHoldsOpenAboutExitInOrder) {
    auto menus = res::MenuTemplates();
    auto tray = std::ranges::find(menus, res::IDR_TRAY_MENU, &platform::MenuTemplate::id);
    ASSERT_NE(tray, menus.end());
    // Asserted rather than expected, because the lines below index three items and must not run on
    // a shorter menu.
    ASSERT_EQ(tray->popup.size(), 3u);
    EXPECT_EQ(tray->popup[0].command, 32771);
    EXPECT_EQ(tray->popup[1].command, 32772);
    EXPECT_EQ(tray->popup[2].command, 32773);
}

struct ImageCase {
    std::string path;
    int width, height;
};

std::vector<ImageCase> AllImages() {
    std::vector<ImageCase> images;
    // Five icons in two sizes, two logo pictures and two banner pictures make 14 cases.
    for (int id : {res::IDI_APP, res::IDI_TRAY_MEDIUM, res::IDI_TRAY_WEAK, res::IDI_TRAY_NO_LINK,
                   res::IDI_TRAY_GOOD}) {
        for (int size : {16, 32}) {
            images.push_back({res::IconPath(id, size), size, size});
        }
    }
    // Picture and mask must have the same size, since the mask decides pixel by pixel what is
    // drawn.
    for (int id : {res::IDB_LOGO, res::IDB_LOGO_MASK}) {
        images.push_back({res::BitmapPath(id), 266, 60});
    }
    for (int id : {res::IDB_BANNER, res::IDB_BANNER_MASK}) {
        images.push_back({res::BitmapPath(id), 171, 22});
    }
    return images;
}

TEST(ImageResources, EveryImageLoadsAtItsSize) {
    for (const ImageCase& image : AllImages()) {
        QImage loaded(QString::fromStdString(image.path));
        // A path that is missing or unreadable gives a null image. The assertion ends the test
        // there, so the images after it are not checked in that run.
        ASSERT_FALSE(loaded.isNull()) << image.path;
        EXPECT_EQ(loaded.width(), image.width) << image.path;
        EXPECT_EQ(loaded.height(), image.height) << image.path;
        if (image.path.starts_with(":/icons/")) {
            // Without transparency the tray would show a square around the computer.
            EXPECT_TRUE(loaded.hasAlphaChannel()) << image.path;
            // An alpha channel alone proves little, as it may be opaque throughout; the corner
            // pixel has to be fully transparent.
            EXPECT_EQ(loaded.pixelColor(0, 0).alpha(), 0) << image.path;
        }
    }
}

// The logo composes the picture where the mask is black and the page where it is white; a
// grey mask pixel would blend the two into a visible fringe.
TEST(ImageResources, MasksArePureBlackAndWhiteWithBothPresent) {
    for (int id : {res::IDB_LOGO_MASK, res::IDB_BANNER_MASK}) {
        // The conversion lets masks of any stored depth be compared as plain RGB values. A null
        // image stays null through it, so the assertion below still notices a failed load.
        QImage mask = QImage(QString::fromStdString(res::BitmapPath(id)))
                          .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(mask.isNull()) << id;
        int black = 0, white = 0;
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                // Format_RGB32 keeps 0xFF in the top byte, so black reads as 0xFF000000 until that
                // byte is masked off.
                QRgb pixel = mask.pixel(x, y) & 0xFFFFFF;
                black += pixel == 0x000000;
                white += pixel == 0xFFFFFF;
            }
        }
        // A grey pixel adds to neither counter and leaves the sum short: a 266 by 60 mask must
        // reach exactly 15960.
        EXPECT_EQ(black + white, mask.width() * mask.height()) << id;
        EXPECT_GT(black, 0) << id;
        EXPECT_GT(white, 0) << id;
    }
}

}  // namespace
