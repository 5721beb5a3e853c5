// UTF-8, as the calendar keeps its texts, to and from the UTF-16 of Windows' wide calls.
#pragma once

#include <string>

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
