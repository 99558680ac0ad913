// The order every page is set up in, shown on a page of its own.
#include "pages/tab_page.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/testing.h"
#include "platform/testing_input.h"

namespace {

// Creates a small child page inside a host dialog and lets the page note what it finds while it is
// being set up. CreatePage first runs the data exchange that copies the member into the edit, then
// OnInitPage, and shows the page last; the tests read the notes afterwards. Templates have to be
// registered before either window is created, and the host has to be shown, because a child of a
// hidden window does not count as visible.
constexpr int kHost = 910;
constexpr int kPage = 911;
constexpr int kEdit = 1001;

constexpr std::array kPageControls{
    platform::ControlTemplate{kEdit, platform::ControlKind::Edit, "", 5, 5, 80, 12},
};
constexpr std::array kTemplates{
    platform::DialogTemplate{kHost, "Host", false, 0, 0, 200, 150, {}},
    platform::DialogTemplate{kPage, "", true, 4, 4, 150, 100, kPageControls},
};

// Notes what its own set-up finds, and who changed the edit's text.
class ProbePage : public CTabPage {
public:
    ProbePage() : CTabPage(kPage, "Probe") {
        // Registered in the constructor so that the handler is in place before CreatePage loads
        // the edit; IsLoading then tells that change from a typed one.
        OnNotify(kEdit, EN_CHANGE, [this] { changes.push_back(IsLoading() ? "page" : "user"); });
    }

    std::string text = "from the member";
    std::string textAtInit;
    // Starts as true, so the test sees false only if OnInitPage ran and found the page hidden.
    bool visibleAtInit = true;
    std::vector<std::string> changes;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CTabPage::DoDataExchange(pDX);
        DDX_Text(pDX, kEdit, text);
    }
    void OnInitPage() override {
        textAtInit = GetDlgItem(kEdit)->GetWindowText();
        visibleAtInit = IsWindowVisible() != FALSE;
    }
};

class TabPageTest : public ::testing::Test {
protected:
    TabPageTest() {
        platform::testing::EnsureApplication();
        platform::RegisterDialogTemplates(kTemplates);
        host.Create(kHost);
        host.ShowWindow(SW_SHOW);
    }
    ~TabPageTest() override {
        page.DestroyWindow();
        host.DestroyWindow();
        platform::testing::ProcessEvents();
    }

    CDialog host{kHost};
    ProbePage page;
};

TEST_F(TabPageTest, ThePageSetsItselfUpOnLoadedControlsAndShowsLast) {
    ASSERT_TRUE(page.CreatePage(&host));
    EXPECT_EQ(page.textAtInit, "from the member");
    EXPECT_FALSE(page.visibleAtInit);
    EXPECT_TRUE(page.IsWindowVisible());
}

TEST_F(TabPageTest, ChangesWhileTheMembersLoadAreThePages) {
    ASSERT_TRUE(page.CreatePage(&host));
    EXPECT_EQ(page.changes, std::vector<std::string>{"page"});
    platform::testing::TypeText(page, kEdit, "x");
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
    // came.
    ASSERT_FALSE(page.changes.empty());
    EXPECT_EQ(page.changes.back(), "user");
}

}  // namespace
