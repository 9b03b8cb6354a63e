#pragma once

// Gives the heap memory freed so far back to the system, where the C library keeps it otherwise
// (glibc: what the start freed stays resident). Nothing elsewhere.
void ReturnFreedMemory();
