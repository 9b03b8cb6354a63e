#pragma once

// Whether the Secret Service on the session bus answers a ping within the limit. Waits on a
// local event loop, so that the desktop stays usable; a bus that never answers costs the limit
// and nothing more.
bool SecretServiceAnswers(int limitMs);
