// printf-style formatting into a string, shared by the output routines.
#pragma once

#include <cstdarg>
#include <string>

std::string format_va(const char* format, std::va_list args);
