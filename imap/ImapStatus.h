#pragma once

// Status of a tagged completion.
enum ImapStatus { StatusOk = 0, StatusBad = 1, StatusNo = 2, StatusBye = 3, StatusOther = 4 };
