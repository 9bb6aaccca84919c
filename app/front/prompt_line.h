// Whether a console question is waiting on its line with nothing after it,
// so that a message that ends the program starts on a line of its own.
#pragma once

extern bool prompt_line_open;
