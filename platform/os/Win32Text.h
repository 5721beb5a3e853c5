// Windows' wide strings and error codes, for the Win32 implementations only.
#pragma once

#include <string>

// UTF-8 <-> UTF-16; an invalid sequence becomes U+FFFD.
std::wstring Widened(const std::string& utf8);
std::string Narrowed(const std::wstring& utf16);

// Sets errno to the nearest equivalent of a GetLastError() code and answers false.
bool FailWithWin32Error(unsigned long error);
