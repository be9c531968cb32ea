#pragma once

// The JACK library prints a dozen lines to the terminal whenever the framework looks for a JACK
// server and none runs, which is the usual case. Hides what it prints from then on.
void hideJackMessages();
