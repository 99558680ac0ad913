/*
 * Emulates a small set of Win32 shell calls on Qt: tray icons, pop-up menus, window lookup by
 * title, message boxes and version queries. Callers hold plain handles and ids, which are looked
 * up again in function-local tables at each use, so a stale one finds nothing. A tray click
 * becomes mouse messages to the owner window, whose handler may call TrackPopupMenu, and the
 * chosen command comes back as a posted WM_COMMAND. Where a StatusNotifierItem host draws the
 * menu, the same path runs with an export target set, and TrackPopupMenu fills that menu instead
 * of showing one.
 */
#include "platform/shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/app.h"
#include "platform/dialog_template.h"
#include "platform/instance_channel.h"
#include "platform/internal.h"

namespace platform::detail {
namespace {

// ---- icons ------------------------------------------------------------------------------

constexpr UINT_PTR kIconHandleBase = 0x40000000;

struct IconEntry {
    QStringList files;
    QIcon icon;  // made on first use: the Qt application may not exist at LoadIcon
};

// LoadIcon adds the entries and nothing erases them, so a handle once given out stays valid.
std::map<UINT, IconEntry>& Icons() {
    static std::map<UINT, IconEntry> icons;
    return icons;
}

}  // namespace

// Reverses LoadIcon's handle arithmetic: 0x40000065 minus 0x40000000 gives id 101. The result 0
// stands for "no icon", both for values at or below the base and for ids that LoadIcon never
// registered.
UINT IconId(HICON icon) {
    const auto value = reinterpret_cast<UINT_PTR>(icon);
    if (value <= kIconHandleBase) {
        return 0;
    }
    const auto id = static_cast<UINT>(value - kIconHandleBase);
    return Icons().count(id) != 0 ? id : 0;
}

// ---- the notification area ----------------------------------------------------------------

std::vector<std::unique_ptr<TrayEntry>>& Tray() {
    // Entries are held by pointer so that a TrayEntry keeps its address when the vector grows or
    // another entry is erased.
    static std::vector<std::unique_ptr<TrayEntry>> entries;
    return entries;
}

namespace {

// Owner and id together are the key, so two windows may use the same id. The pointer is good only
// until that entry is removed; don't keep it across a call into the owner.
TrayEntry* FindTray(HWND owner, UINT id) {
    for (auto& entry : Tray()) {
        if (entry->owner == owner && entry->id == id) {
            return entry.get();
        }
    }
    return nullptr;
}

// Qt shows the icon as a StatusNotifierItem when, as the first icon is made, a watcher with a
// host is on the session bus, and keeps to that choice; otherwise it docks it by XEmbed.
bool OnStatusNotifierHost() {
    // The lambda runs once, on the first call, and its answer is kept even if a host comes or goes
    // later.
    static const bool sni = [] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        if (!bus.isConnected() || bus.interface() == nullptr ||
            !bus.interface()->isServiceRegistered(watcher)) {
            return false;
        }
        QDBusInterface iface(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
        // If the property can't be read, the QVariant is invalid and toBool() gives false, which
        // selects the docked-icon behaviour.
        return iface.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return sni;
}

// Hosts of such items read the tooltip as markup; the tip is plain text.
QString MarkupEscaped(const std::string& text) {
    QString escaped;
    // One pass over the source characters, so the ampersands it inserts are not escaped again:
    // "A<B&C" becomes "A&lt;B&amp;C".
    for (const QChar c : ToQ(text)) {
        if (c == u'&') {
            escaped += QStringLiteral("&amp;");
        } else if (c == u'<') {
            escaped += QStringLiteral("&lt;");
        } else if (c == u'>') {
            escaped += QStringLiteral("&gt;");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// A docked icon's tooltip guesses rich text from the tip, and tips carry SSIDs: one that
// looks like markup goes as markup that shows it literally.
QString PlainToolTip(const QString& tip) {
    return Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip, Qt::WhiteSpacePre) : tip;
}

// Serves both NIM_ADD and NIM_MODIFY. Fields without their flag keep their earlier value, and the
// entry is updated even when there is no Qt icon to pass the change to.
void Apply(TrayEntry& entry, const NOTIFYICONDATAA& data) {
    if ((data.uFlags & NIF_MESSAGE) != 0) {
        entry.callbackMessage = data.uCallbackMessage;
    }
    // The program sets icon and tip on every poll; the desktop only hears of real changes,
    // since each change redraws the docked icon.
    if ((data.uFlags & NIF_ICON) != 0 && data.hIcon != entry.icon) {
        entry.icon = data.hIcon;
        if (entry.qt != nullptr) {
            entry.qt->setIcon(IconFor(data.hIcon));
            // Shown once it has a picture, whenever a tray host is (or later becomes) there.
            entry.qt->setVisible(!entry.qt->icon().isNull());
        }
    }
    // The tip may fill its buffer without a terminator, so the scan stops after 63 of the 64
    // bytes.
    const std::string tip(data.szTip, strnlen(data.szTip, sizeof data.szTip - 1));
    if ((data.uFlags & NIF_TIP) != 0 && tip != entry.tip) {
        entry.tip = tip;
        if (entry.qt != nullptr) {
            entry.qt->setToolTip(OnStatusNotifierHost() ? MarkupEscaped(entry.tip)
                                                        : PlainToolTip(ToQ(entry.tip)));
        }
    }
}

}  // namespace

// The desktop reports clicks, not button transitions.
void DeliverTrayClick(HWND owner, UINT id, QSystemTrayIcon::ActivationReason reason) {
    // Turns one reported click into the message sequence a window expects, in order. Reasons not
    // listed here send nothing.
    std::vector<UINT> messages;
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            messages = {WM_LBUTTONDOWN, WM_LBUTTONUP};
            break;
        case QSystemTrayIcon::Context:
            messages = {WM_RBUTTONDOWN, WM_RBUTTONUP};
            break;
        case QSystemTrayIcon::DoubleClick:
            messages = {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
            break;
        case QSystemTrayIcon::MiddleClick:
            messages = {WM_MBUTTONDOWN, WM_MBUTTONUP};
            break;
        default:
            return;
    }
    for (UINT mouse : messages) {
        // If the handler for WM_LBUTTONDOWN deletes the icon, for example, this lookup returns
        // null on the second round and WM_LBUTTONUP is not sent.
        const TrayEntry* entry = FindTray(owner, id);  // each handler may remove the icon
        if (entry == nullptr || entry->callbackMessage == 0) {
            return;
        }
        WindowState::Send(WindowFromHandle(owner), entry->callbackMessage, id,
                          static_cast<LPARAM>(mouse));
    }
}

namespace {

// While set, the owner's TrackPopupMenu fills this menu instead of showing one.
QPointer<QMenu>& ExportingTo() {
    // A QPointer resets itself to null if the menu is destroyed while the owner's handler is
    // running.
    static QPointer<QMenu> menu;
    return menu;
}

// A host of StatusNotifierItems draws the icon's menu itself, from a copy the program exports:
// the menu the owner shows on a right click, made by asking it for one.
void ExportMenu(HWND owner, UINT id, QMenu* menu) {
    // The target is set only for the length of this call. The owner must therefore call
    // TrackPopupMenu while handling the click messages; a call made later would show an ordinary
    // menu.
    ExportingTo() = menu;
    DeliverTrayClick(owner, id, QSystemTrayIcon::Context);
    ExportingTo() = nullptr;
}

// Gives the icon a context menu whose content comes from the owner. The lambdas keep the owner
// handle and id, not the TrayEntry, so once the entry is gone DeliverTrayClick finds nothing and
// the menu stays as it was.
void AttachExportedMenu(QSystemTrayIcon* icon, HWND owner, UINT id) {
    auto* menu = new QMenu;
    icon->setContextMenu(menu);
    // setContextMenu does not take ownership, and a tray icon is not a QWidget that could be the
    // menu's parent, so the menu is deleted along with the icon here.
    QObject::connect(icon, &QObject::destroyed, [menu] { delete menu; });
    // Asked again each time the host opens it, as the owner would be on each right click.
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [owner, id, menu] { ExportMenu(owner, id, menu); });
    // The host may ask for the menu's items before it first opens it; not from within the
    // owner's call that adds the icon.
    QMetaObject::invokeMethod(
        menu, [owner, id, menu] { ExportMenu(owner, id, menu); }, Qt::QueuedConnection);
}

// The entry must be in Tray(). It is freed by the erase at the end, so the Qt icon has to be dealt
// with first and the caller's pointer is dead afterwards.
void RemoveTray(TrayEntry* entry) {
    auto& entries = Tray();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [entry](const auto& e) { return e.get() == entry; });
    if (entry->qt != nullptr) {
        // Hiding takes the icon off the desktop now, while the object itself lives until the event
        // loop gets to the deferred delete.
        entry->qt->hide();
        entry->qt->deleteLater();  // its click may be the one being answered
    }
    entries.erase(it);
}

}  // namespace

QIcon IconFor(HICON icon) {
    const UINT id = IconId(icon);
    if (id == 0) {
        // Apply sees this null icon and hides the tray icon, so an unknown handle leaves nothing
        // shown.
        return {};
    }
    IconEntry& entry = Icons()[id];
    // Both sizes go into one QIcon, which lets Qt pick the better match for the size being drawn.
    if (entry.icon.isNull()) {
        for (const QString& file : entry.files) {
            entry.icon.addFile(file);
        }
    }
    return entry.icon;
}

// Deletes the Qt icons at once, unlike RemoveTray, so it must not be called from within a click on
// one of them. The pictures are dropped too, but the file lists stay: old handles still work, and
// IconFor loads the picture again on demand.
void RemoveAllTrayIcons() {
    for (auto& entry : Tray()) {
        delete entry->qt;
    }
    Tray().clear();
    for (auto& [id, entry] : Icons()) {
        entry.icon = QIcon();
    }
}

// Gives the answer that Escape stands for. The low four bits of the type select the buttons:
// MB_YESNO | MB_ICONQUESTION is 0x24, which masks to 4 and gives IDNO. It must agree with the
// escape button chosen in ShowMessageBox.
int EscapeAnswer(UINT type) {
    switch (type & 0x0F) {
        case MB_OKCANCEL:
        case 3:  // MB_YESNOCANCEL
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
    }
}

// Tries three sources in turn: the test hook, then a fixed answer when there is no widget
// application, then a real modal box.
int ShowMessageBox(QWidget* owner, const char* text, const char* caption, UINT type) {
    const UINT buttons = type & 0x0F;
    const int first = buttons == MB_YESNO || buttons == 3 /* MB_YESNOCANCEL */ ? IDYES : IDOK;
    if (testHooks.answerMessageBox != nullptr) {
        // An empty optional means that the hook declines, and the box goes on as usual.
        if (const std::optional<int> answer = testHooks.answerMessageBox(text, caption, type)) {
            return *answer;
        }
    }
    // The cast gives null both when there is no application object and when it is not a
    // QApplication; a QMessageBox can't be made in either case, so the first button's answer is
    // returned.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return first;
    }
    QMessageBox box(owner);
    box.setFont(DialogFont());
    box.setWindowTitle(ToQ(caption == nullptr ? "Error" : caption));
    // Keeps text that looks like markup from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQ(text));
    switch (type & 0xF0) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // In the order Windows shows them: the platform may lay them out in another order, but
    // Enter still answers with the button the program made the default.
    std::vector<QMessageBox::StandardButton> order;
    switch (buttons) {
        case MB_OKCANCEL:
            order = {QMessageBox::Ok, QMessageBox::Cancel};
            break;
        case MB_YESNO:
            order = {QMessageBox::Yes, QMessageBox::No};
            break;
        case 3:
            order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
            break;
        default:
            order = {QMessageBox::Ok};
            break;
    }
    // The flag set loses the order, so the vector is still needed below to find the default and
    // escape buttons by position.
    QMessageBox::StandardButtons standard;
    for (const QMessageBox::StandardButton button : order) {
        standard |= button;
    }
    box.setStandardButtons(standard);
    // The last button is Cancel or No where there is a choice; a lone OK also answers Escape.
    box.setEscapeButton(order.size() == 1 ? order.front() : order.back());
    // Bits 8 to 11 hold the default button's index, limited to the buttons present. MB_YESNO with
    // 0x100 gives index 1, No; with 0x200 it is min(2, 1), again No.
    const size_t defaultIndex = std::min<size_t>((type >> 8) & 0x0F, order.size() - 1);
    box.setDefaultButton(order[defaultIndex]);
    // The callback ends the box by clicking its escape button, so exec() returns as if the user
    // had pressed Escape.
    const ModalRun run([&box] { box.escapeButton()->click(); });
    switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

}  // namespace platform::detail

using platform::detail::ToQ;
using platform::detail::WindowState;

// Only checks which files exist and records their names; no picture is decoded here, so it can run
// before the Qt application is made.
HICON LoadIcon(UINT resourceId) {
    auto& icons = platform::detail::Icons();
    if (icons.count(resourceId) == 0) {
        QStringList files;
        for (int size : {16, 32}) {
            // For id 101 the candidates are ":/icons/101-16.png" and ":/icons/101-32.png"; one of
            // them is enough.
            const QString file = QStringLiteral(":/icons/%1-%2.png").arg(resourceId).arg(size);
            if (QFile::exists(file)) {
                files << file;
            }
        }
        if (files.isEmpty()) {
            return nullptr;
        }
        // The id must be registered before its handle is given out, since IconId accepts only ids
        // in this table. A failed lookup is not recorded and is tried again next time.
        icons[resourceId].files = files;
    }
    return reinterpret_cast<HICON>(platform::detail::kIconHandleBase + resourceId);
}

bool platform::NotificationAreaPresent() {
    using platform::detail::notificationAreaOverride;
    // An override settles the matter without asking the desktop. Otherwise a GUI application must
    // exist before the tray is queried. The StatusNotifierItem answer is cached, but the XEmbed
    // one is asked afresh, so the result can change to true later.
    const bool present =
        notificationAreaOverride.has_value()
            ? *notificationAreaOverride
            : qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
                  (platform::detail::OnStatusNotifierHost() ||
                   QSystemTrayIcon::isSystemTrayAvailable());
    static bool told = false;
    if (!present && !told) {
        told = true;
        qWarning(
            "corvane: this desktop has no notification area (system tray) for the icon: "
            "the window opens when the adapter is ready instead, and the icon appears "
            "when a tray does.");
    }
    return present;
}

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
    // The size is checked before the other fields are read.
    if (data == nullptr ||
        (data->cbSize != kNotifyIconDataSize && data->cbSize != sizeof(NOTIFYICONDATAA))) {
        return FALSE;
    }
    using platform::detail::TrayEntry;
    TrayEntry* entry = platform::detail::FindTray(data->hWnd, data->uID);
    switch (message) {
        case NIM_ADD: {
            if (entry != nullptr) {
                return FALSE;
            }
            auto added = std::make_unique<TrayEntry>();
            added->owner = data->hWnd;
            added->id = data->uID;
            // Without a GUI application the entry is still recorded, so later NIM_MODIFY and
            // NIM_DELETE calls succeed with nothing on screen.
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
                added->qt = new QSystemTrayIcon;
                const HWND owner = added->owner;
                const UINT id = added->id;
                // Captures the owner and id by value: RemoveTray frees the entry before the Qt
                // icon is deleted, so a captured entry pointer could dangle.
                QObject::connect(added->qt, &QSystemTrayIcon::activated,
                                 [owner, id](QSystemTrayIcon::ActivationReason reason) {
                                     platform::detail::DeliverTrayClick(owner, id, reason);
                                 });
                if (platform::detail::OnStatusNotifierHost()) {
                    // The first fill is queued in there and runs from the event loop, by which
                    // time the entry has been added to Tray() below and can be found.
                    platform::detail::AttachExportedMenu(added->qt, owner, id);
                }
            }
            platform::detail::Apply(*added, *data);
            platform::detail::Tray().push_back(std::move(added));
            return TRUE;
        }
        case NIM_MODIFY:
            if (entry == nullptr) {
                return FALSE;
            }
            platform::detail::Apply(*entry, *data);
            return TRUE;
        case NIM_DELETE:
            if (entry == nullptr) {
                return FALSE;
            }
            platform::detail::RemoveTray(entry);
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- menus ----------------------------------------------------------------------------------

namespace platform::detail {
// A CMenu uses one of the two lists: LoadMenu fills popups on the bar and items on the pop-up
// inside it.
struct MenuData {
    std::vector<std::pair<UINT, std::string>> items;  // a pop-up's command items
    std::vector<std::unique_ptr<CMenu>> popups;       // a menu bar's pop-ups
};
}  // namespace platform::detail

namespace platform::detail {
namespace {

// Rebuilt only when the items change: the host names items by ids that a rebuild renews, and
// a click on the shown menu may be on its way.
void FillExportedMenu(QMenu& menu, HWND owner,
                      const std::vector<std::pair<UINT, std::string>>& items) {
    const QList<QAction*> actions = menu.actions();
    // The owner is part of the comparison because each action's handler captures it; the same
    // items for another window need new actions.
    const QVariant ownerValue = QVariant::fromValue(reinterpret_cast<quintptr>(owner));
    bool same = actions.size() == static_cast<qsizetype>(items.size()) &&
                menu.property("corvaneOwner") == ownerValue;
    for (size_t i = 0; same && i < items.size(); ++i) {
        const QAction* action = actions[static_cast<qsizetype>(i)];
        same = action->data().toUInt() == items[i].first && action->text() == ToQ(items[i].second);
    }
    if (same) {
        return;
    }
    // Also deletes the old actions that belong to the menu, and their connections with them.
    menu.clear();
    menu.setProperty("corvaneOwner", ownerValue);
    for (const auto& [command, text] : items) {
        QAction* action = menu.addAction(ToQ(text));
        action->setData(command);
        QObject::connect(action, &QAction::triggered, [owner, command = command] {
            if (owner == nullptr || command == 0) {
                return;
            }
            // WM_COMMAND carries the command in a 16-bit half, so only the low 16 bits of the id
            // arrive.
            PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
        });
    }
}

}  // namespace
}  // namespace platform::detail

// The constructor and destructor are defined here because the header only declares MenuData, and
// unique_ptr needs the complete type to delete it.
CMenu::CMenu() : d_(std::make_unique<platform::detail::MenuData>()) {}
CMenu::~CMenu() = default;

BOOL CMenu::LoadMenu(UINT resourceId) {
    const platform::MenuTemplate* tpl = platform::FindMenuTemplate(static_cast<int>(resourceId));
    // A menu can be loaded once; a second call fails and leaves the first content alone.
    if (tpl == nullptr || !d_->popups.empty() || !d_->items.empty()) {
        return FALSE;
    }
    auto popup = std::make_unique<CMenu>();
    for (const platform::MenuItemTemplate& item : tpl->popup) {
        popup->d_->items.emplace_back(static_cast<UINT>(item.command), std::string(item.text));
    }
    d_->popups.push_back(std::move(popup));
    return TRUE;
}

// Returns null for a position out of range, and so for any position on a pop-up, which has no
// pop-ups of its own.
CMenu* CMenu::GetSubMenu(int position) {
    return position >= 0 && position < static_cast<int>(d_->popups.size())
               ? d_->popups[static_cast<size_t>(position)].get()
               : nullptr;
}

UINT CMenu::GetMenuItemCount() const {
    // After LoadMenu the bar therefore counts 1, and its pop-up counts the template's items.
    return static_cast<UINT>(d_->popups.empty() ? d_->items.size() : d_->popups.size());
}

namespace {
// Finds an item by position or by command id, or gives -1. With duplicate ids the first one wins.
// Pop-ups are not searched, so on a menu bar nothing is found.
int ItemIndex(const platform::detail::MenuData& menu, UINT item, UINT flags) {
    if ((flags & MF_BYPOSITION) != 0) {
        return item < menu.items.size() ? static_cast<int>(item) : -1;
    }
    for (size_t i = 0; i < menu.items.size(); ++i) {
        if (menu.items[i].first == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
}  // namespace

int CMenu::GetMenuString(UINT item, std::string& text, UINT flags) const {
    const int index = ItemIndex(*d_, item, flags);
    // A missing item clears the text and returns 0, the same result as an item whose text is
    // empty.
    text = index < 0 ? std::string() : d_->items[static_cast<size_t>(index)].second;
    return static_cast<int>(text.size());
}

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR newCommand, const char* text) {
    const int index = ItemIndex(*d_, item, flags);
    if (index < 0) {
        return FALSE;
    }
    // Replaces both id and text, so a later lookup by command must use the new id. The flags only
    // say how to find the item.
    d_->items[static_cast<size_t>(index)] = {static_cast<UINT>(newCommand),
                                             text == nullptr ? "" : text};
    return TRUE;
}

// There are three ways to a choice: export the items to a host's menu, take a scripted choice from
// the test hook, or run a real menu. The last two share the ending below.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT /*unused*/) {
    UINT chosen = 0;
    const HWND ownerHandle = owner == nullptr ? nullptr : owner->GetSafeHwnd();
    if (QMenu* exported = platform::detail::ExportingTo()) {
        platform::detail::FillExportedMenu(*exported, ownerHandle, d_->items);
        // Nothing has been chosen yet, so TPM_RETURNCMD gets 0. A later click in the host's menu
        // posts WM_COMMAND from the handler set in FillExportedMenu.
        return (flags & TPM_RETURNCMD) != 0 ? FALSE : TRUE;
    }
    const auto& hooks = platform::detail::testHooks;
    if (const std::optional<UINT> scripted =
            hooks.chooseFromMenu == nullptr
                ? std::nullopt
                : hooks.chooseFromMenu(ownerHandle, POINT{x, y}, d_->items)) {
        chosen = *scripted;
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMenu menu;
        menu.setFont(platform::detail::DialogFont());
        for (const auto& [command, text] : d_->items) {
            menu.addAction(ToQ(text))->setData(command);
        }
        // Closing the menu makes exec() return null, so chosen stays 0 as if the user had
        // dismissed it.
        const platform::detail::ModalRun run([&menu] { menu.close(); });
        if (QAction* action = menu.exec(QPoint(x, y))) {
            // The action belongs to the local menu, so the command is copied out before the menu
            // goes out of scope.
            chosen = action->data().toUInt();
        }
    }
    if ((flags & TPM_RETURNCMD) != 0) {
        return static_cast<BOOL>(chosen);
    }
    // 0 means that no item was chosen, so nothing is posted.
    if (chosen != 0 && ownerHandle != nullptr) {
        PostMessageA(ownerHandle, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) {
        return FALSE;
    }
    // These are global screen coordinates, the kind TrackPopupMenu passes on to QMenu::exec.
    const QPoint position = QCursor::pos();
    *point = POINT{position.x(), position.y()};
    return TRUE;
}

// ---- running instances ------------------------------------------------------------------------

HWND FindWindowA(const char* /*className*/, const char* windowName) {
    if (windowName == nullptr) {
        return nullptr;
    }
    const std::string title = windowName;
    // A window that does not answer is found all the same: its title is taken.
    return platform::detail::FindListener(platform::detail::SocketPathForTitle(title)) ==
                   platform::detail::Listener::kPresent
               ? platform::detail::HandleForTitle(title)
               : nullptr;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window of this process gets the message through the event loop; otherwise the handle may
    // stand for a title, and the message goes to that window's socket.
    if (platform::detail::WindowFromHandle(hwnd) != nullptr) {
        if (QCoreApplication::instance() == nullptr) {
            return FALSE;
        }
        // Queued even when called from the application's own thread, so the handler runs after
        // this returns. The window may close in between, which is why the handle is passed on and
        // not a WindowState pointer. TRUE here means queued, not handled.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] { platform::detail::DeliverPosted(hwnd, message, wParam, lParam); },
            Qt::QueuedConnection);
        return TRUE;
    }
    std::string title;
    // Recovers the title that FindWindowA turned into a handle and derives the socket path again.
    if (platform::detail::TitleFromHandle(hwnd, &title)) {
        return platform::detail::SendToSocket(platform::detail::SocketPathForTitle(title), message,
                                              wParam, lParam)
                   ? TRUE
                   : FALSE;
    }
    return FALSE;
}

// ---- message boxes, beeps, version ---------------------------------------------------------

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    WindowState* state = platform::detail::WindowFromHandle(owner);
    // Uses the top-level window around the owner's widget as the parent. An unknown owner, or one
    // without a widget, gives a box with no parent.
    QWidget* widget =
        state == nullptr || state->widget == nullptr ? nullptr : state->widget->window();
    return platform::detail::ShowMessageBox(widget, text, caption, type);
}

int AfxMessageBox(const char* text, UINT type) {
    const CWinApp* app = AfxGetApp();
    // Falls back to a fixed caption when there is no application object or it has no name, since a
    // null caption would read "Error".
    const char* caption =
        app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "corvane";
    CWnd* main = AfxGetMainWnd();
    return MessageBoxA(main == nullptr ? nullptr : main->GetSafeHwnd(), text, caption, type);
}

BOOL MessageBeep(UINT type) {
    const auto& hooks = platform::detail::testHooks;
    // A hook that returns true takes the place of the sound. The result is TRUE whether or not
    // anything was heard.
    const bool intercepted = hooks.interceptBeep != nullptr && hooks.interceptBeep(type);
    if (!intercepted && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::beep();
    }
    return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (info == nullptr) {
        return FALSE;
    }
    // The caller's size field tells which of the two records was passed, and so how many bytes may
    // be written.
    const DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        return FALSE;
    }
    DWORD major = 6, minor = 2, build = 9200;
    bool fails = false;
    if (const auto& hooks = platform::detail::testHooks; hooks.overrideVersion != nullptr) {
        // A test can change the numbers or make the call fail; on failure the record is left
        // untouched.
        hooks.overrideVersion(&major, &minor, &build, size == sizeof(OSVERSIONINFOEXA), &fails);
    }
    if (fails) {
        return FALSE;
    }
    // Clears all but the size field, so the fields not set below read as zero. For the 156-byte
    // record that is 152 bytes, including the service pack numbers; for the 148-byte one it is
    // 144.
    std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}
