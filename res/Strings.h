#pragma once

#include <QString>

// The string table. Its texts come in the language of the translation installed (the English
// ones where none is); the names of the program, its maker and the contact address never change.
namespace Strings {
QString Load(int id);
} // namespace Strings

namespace Ids {
constexpr int AboutMenu = 101;      // "&About Kerbo..."
constexpr int SocketsFailed2 = 103; // "Windows sockets initialization failed."
constexpr int SocketsFailed = 104;  // "Windows sockets initialization failed."
constexpr int MemoryFormat = 108;   // "%lu KB"
constexpr int Maker = 112;          // "Orvane"
constexpr int Author = 113;
constexpr int Contact = 114;
constexpr int ProgramName = 116;       // "Kerbo"
constexpr int AboutPrompt = 32775;     // "About Kerbo"
constexpr int TrayAboutPrompt = 32782; // "About"
constexpr int ResetAllPrompt = 32788;  // "Reset Counters for ALL Configurations"
} // namespace Ids
