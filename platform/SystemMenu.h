#pragma once

#include <QString>

#include <functional>

class QWidget;

// The window menu's own entry for the about box, which Windows lets a program add and Linux
// window managers do not: a separator, then `text` with this system command.
constexpr unsigned AboutSystemCommand = 0x0010;

// Appends the entry to the window's system menu (nothing when text is empty) and calls
// onAbout when it is chosen; every other system command takes its usual course. The window
// is made native for it.
void AddAboutToSystemMenu(QWidget& window, const QString& text, std::function<void()> onAbout);
