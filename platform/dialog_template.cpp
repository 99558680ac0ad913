/*
 * Keeps two tables from id to template, one for dialogs and one for menus. Registering stores only
 * the entries' addresses, which the Find functions hand back, so the arrays must outlive their
 * use.
 */
#include "platform/dialog_template.h"

#include <map>

namespace platform {
namespace {

// Made on first use, so static initialisers elsewhere can register in any order.
std::map<int, const DialogTemplate*>& Dialogs() {
    static std::map<int, const DialogTemplate*> dialogs;
    return dialogs;
}

std::map<int, const MenuTemplate*>& Menus() {
    static std::map<int, const MenuTemplate*> menus;
    return menus;
}

}  // namespace

// The templates are the caller's static data; a later registration of an id replaces it.
void RegisterDialogTemplates(std::span<const DialogTemplate> templates) {
    for (const DialogTemplate& tpl : templates) {
        Dialogs()[tpl.id] = &tpl;
    }
}

const DialogTemplate* FindDialogTemplate(int id) {
    // find() rather than [], which would insert a null entry for an unknown id.
    auto it = Dialogs().find(id);
    return it == Dialogs().end() ? nullptr : it->second;
}

void RegisterMenuTemplates(std::span<const MenuTemplate> menus) {
    for (const MenuTemplate& menu : menus) {
        Menus()[menu.id] = &menu;
    }
}

const MenuTemplate* FindMenuTemplate(int id) {
    auto it = Menus().find(id);
    return it == Menus().end() ? nullptr : it->second;
}

}  // namespace platform
