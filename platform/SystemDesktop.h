#pragma once

class CDesktop;

// The desktop of the system the program runs on, made on first use: one definition for
// each system (LinuxDesktop.cpp, win/WinDesktop.cpp).
CDesktop& SystemDesktop();
