/*
 * Pins down which names a DOS pattern matches, with a table of pattern, name and expected answer
 * run through dos_wild_match. Matching ignores case, and the last dot of a name splits off its
 * extension, so *.TXT takes notes.2024.txt but not notes.txt.bak. A second test checks that * and
 * ? are recognized as wildcards and that a plain path has none.
 */
#include <gtest/gtest.h>

#include "host/dos/dos.h"

namespace {

struct WildCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(Wildcard, DosRules) {
  // A ? at the end of a part may stand for nothing, so A?.TXT takes A.TXT, but in the middle it
  // needs a character: R?ADME.TXT refuses RADME.TXT. In the short names here, what follows a *
  // within its part does not count, so *A.TXT takes B.TXT; longnameb.txt is refused, because there
  // the A is compared.
  const WildCase cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*.*", "a.very.long.name.text", true},
      {"*.*", ".profile", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.", "README", true},
      {"*.", "README.TXT", false},
      {"*.", "long file name", true},
      {"*.", "archive.tar.gz", false},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"A*", "ABC", true},
      {"A*", "ABC.TXT", false},
      {"*.TXT", "readme.txt", true},
      {"*.TXT", "README.TX", false},
      {"*.TXT", "notes.2024.txt", true},
      {"*.TXT", "notes.txt.bak", false},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"A??", "A", true},
      {"R?ADME.TXT", "README.TXT", true},
      {"R?ADME.TXT", "RADME.TXT", false},
      {"*A.TXT", "B.TXT", true},
      {"*A.TXT", "XYZ.TXT", true},
      {"*A.TXT", "longnamea.txt", true},
      {"*A.TXT", "longnameb.txt", false},
      {"DATA?.DAT", "DATA1.DAT", true},
      {"DATA?.DAT", "DATA12.DAT", false},
      {"*.T?", "FILE.T", true},
      {"*.T?", "FILE.TX", true},
      {"*.T?", "FILE.TXT", false},
      {"report*.doc", "Report-final.DOC", true},
      {"report?.doc", "report-final.doc", false},
      {"rep?rt-final.doc", "report-final.doc", true},
      {"rep?rt-final.doc", "reprt-final.doc", false},
      {"longname?.txt", "longname.txt", true},
      {"longname?.txt", "longname1.txt", true},
      {"longname?.txt", "longname12.txt", false},
      {"*.g?", "archive.tar.gz", true},
      {"*.t?r", "archive.tar.gz", false},
      {"my?file.txt", "my file.txt", true},
      {"README.TXT", "readme.txt", true},
      {"README.TXT", "README.TXT.BAK", false},
      {"readme.text", "README.TEX", false},
      {"*.*", "", false},
  };
  for (const WildCase& c : cases)
    EXPECT_EQ(dos_wild_match(c.pattern, c.name), c.match)
        << "pattern " << c.pattern << " name '" << c.name << "'";
}

TEST(Wildcard, HasWildcards) {
  EXPECT_TRUE(dos_has_wildcards("C:\\*.TXT"));
  EXPECT_TRUE(dos_has_wildcards("A?"));
  EXPECT_FALSE(dos_has_wildcards("C:\\WORK\\A.TXT"));
}

}  // namespace
