#pragma once

// A dark desktop palette, as the pictures and the contrast check use it.
#include <QColor>
#include <QPalette>

namespace test {

inline QPalette DarkPalette() {
    QPalette p;
    const QColor window(53, 53, 56), base(35, 35, 38), text(230, 230, 230);
    // A desktop's dark palette colours disabled widgets too; the disabled text is greyed below.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Light, QColor(90, 90, 95));
        p.setColor(group, QPalette::Midlight, QColor(70, 70, 74));
        p.setColor(group, QPalette::Mid, QColor(45, 45, 48));
        p.setColor(group, QPalette::Dark, QColor(25, 25, 27));
        p.setColor(group, QPalette::Shadow, QColor(10, 10, 10));
        p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 130));
    return p;
}

}  // namespace test
