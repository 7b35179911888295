#pragma once
// Reading a PIN out of a password edit control without leaving copies behind.

#include <windows.h>

#include "common/Secret.h"

namespace kestrove::token {

// The edit's text as ANSI bytes, the way a PIN is counted and handed on, into `into`. The
// edit's limit keeps typing and pasting short, but a text set from outside can be longer; what
// does not fit a Secret is cut, and is still too long for any PIN.
void ReadSecret(HWND edit, common::Secret& into);

}  // namespace kestrove::token
