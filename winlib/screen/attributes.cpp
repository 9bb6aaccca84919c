// PC text attributes from colours and from monochrome properties.
#include "winlib/screen/screen.h"

// Bright and blink are or-ed in, so a foreground that is bright already does
// not carry into the background.
int make_attr(int foreground, int background, int bright, int blink) {
  int attr = ((background & 0x0F) << 4) | (foreground & 0x0F);
  if (bright == 1) attr |= 0x08;
  if (blink == 1) attr |= 0x80;
  return attr;
}

int make_mono_attr(int reverse, int bright, int blink, int underline) {
  int attr = reverse == 1 ? 0x70 : underline == 1 ? 0x01 : 0x07;
  if (bright == 1) attr |= 0x08;
  if (blink == 1) attr |= 0x80;
  return attr;
}
