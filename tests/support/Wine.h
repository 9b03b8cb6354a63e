#pragma once

// Whether a Windows test runs under Wine, whose own parts differ from Windows in a few
// places the tests name.
bool RunningUnderWine();
