#pragma once

#include "platform/Desktop.h"

#include <QString>

// The Win32 calls the Windows desktop makes, kept apart so that no other file needs
// <windows.h> and its macros (which rename FindWindow, PlaySound and more).
namespace Win32 {

// The first top-level window whose title equals the text exactly, or 0.
WindowHandle FindTopLevelWindow(const QString& title);
// Restores the window if it is minimized, shows it and brings it to the front.
void RestoreAndRaise(WindowHandle window);
// Caption and taskbar button flash until the flashing is switched off.
void Flash(WindowHandle window, bool on);
// A tone through the system's beeper; returns when it has ended.
void Beep(int frequency, int milliseconds);
// Starts playing a sound file in the background, which stops any sound playing: a WAV file
// through PlaySound, a MIDI file through MCI's sequencer. An empty or missing file only stops
// it; one of another type, or one the system cannot play, too, and the text returned says why.
QString PlaySoundFile(const QString& fileName);
// Whether the user notification state asks programs to keep notifications back: busy, a
// full-screen Direct3D program, presentation mode, or quiet time.
bool AsksForQuiet();
// The shell's "open" action on a program, document or URL, in the working directory.
void Open(const QString& file, const QString& workingDirectory);

} // namespace Win32
