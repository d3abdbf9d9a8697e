// Real input through the system's input queue, as a person's mouse and keyboard give it:
// only for a test that owns its screen (see OwnedScreen.h), where no other test's window can
// be below the pointer or hold the focus.
#pragma once

#include <windows.h>

#include <string>

// Moves the pointer to a screen point (the window below gets the moves).
void MouseMoveTo(POINT screen);
// Presses and releases a button at a screen point; twice for a double click.
void MouseClick(POINT screen, bool right = false);
void MouseDoubleClick(POINT screen);
// Presses and releases a key (a virtual-key code) for the window that has the focus.
void KeyPress(WORD virtualKey);
// Types the text (ASCII), character by character, into the window that has the focus.
void TypeText(const std::string& text);

// The middle of a rectangle.
POINT Centre(const RECT& r);
