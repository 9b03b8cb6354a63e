#pragma once

// Keeps the process out of core dumps and away from other processes of the same user: a core
// image or a debugger attached later would hold the password key and the decrypted passwords.
// Returns false when the system refused one of the two settings.
bool DisableCoreDumps();
