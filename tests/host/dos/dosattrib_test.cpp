// user.DOSATTRIB values as Samba writes them (every version) and in the text
// form; read-only counts from them, and making a file writable clears it there
// in the same form.
#include <errno.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "host/dos/host_fs.h"

namespace {

using Bytes = std::string;
using Names = std::vector<std::string>;

// Low byte first, so 0x2001 becomes the bytes 01 20. The value must fit in 16 bits, since the
// second cast drops anything above them.
Bytes le16(unsigned v) {
  return Bytes{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}
// The low half goes first, so 0x51 is stored as 51 00 00 00.
Bytes le32(unsigned v) {
  return le16(v & 0xffff) + le16(v >> 16);
}
Bytes zeros(std::size_t n) {
  return Bytes(n, '\0');
}

// An xattr_DOSATTRIB as Samba's NDR push writes it: the attribute string with
// its NUL, padding to 2, the version, the union's switch (the version again),
// padding to 4, then the record.
Bytes samba_blob(unsigned version, const Bytes& record, const Bytes& hex = "") {
  // An empty `hex` still gives its NUL, so one padding byte follows and the version lands at
  // offset 2. With "0x4" the string takes four bytes and the version moves to offset 4. In both
  // cases the padding after the switch puts the record at offset 8.
  Bytes out = hex + '\0';
  if (out.size() % 2) out += '\0';
  out += le16(version) + le16(version);
  while (out.size() % 4) out += '\0';
  return out + record;
}

// Built from a C string, which ends at its first NUL. These eight bytes hold none, so the whole
// time is kept.
const Bytes NTTIME = "\x80\x3e\xd5\xde\xb1\x9d\xd6\x01";  // some creation time

// The records Samba writes for the attributes `a` (valid flags: attributes and
// creation time, for version 4 the inode time too).
Bytes v1(unsigned a) {
  return samba_blob(1, le32(a));
}
// The first word is 0 here, yet the attributes are expected to count, so it must not be read as
// valid flags. The name needs its explicit length of 6 because it contains NULs.
Bytes v2(unsigned a) {
  // flags, attrib, ea_size, size, alloc_size, create, change, write, name (UTF-16).
  return samba_blob(2, le32(0) + le32(a) + le32(0) + zeros(16) + NTTIME + NTTIME + NTTIME +
                           Bytes("a\0b\0\0\0", 6));
}
// Bit 0x01 of `valid` says that the attributes count. Passing 0x10 leaves only the creation time
// valid, and the attributes must then be ignored.
Bytes v3(unsigned a, unsigned valid = 0x11) {
  // valid_flags, attrib, ea_size, size, alloc_size, create_time, change_time.
  return samba_blob(3, le32(valid) + le32(a) + le32(0) + zeros(16) + NTTIME + zeros(8));
}
Bytes v4(unsigned a) {
  return samba_blob(4, le32(0x51) + le32(a) + NTTIME + NTTIME);
}
Bytes v5(unsigned a) {
  return samba_blob(5, le32(0x11) + le32(a) + NTTIME);
}

// The length is passed along because the values hold NULs and may be cut short.
std::uint8_t bits(const Bytes& b) {
  return dosattrib_bits(b.data(), b.size());
}

// Checks the builder itself against literal bytes, since the other cases rely on it. The creation
// time after these 16 bytes is not compared.
TEST(DosAttribValues, VersionFiveIsLaidOutAsSambaWritesIt) {
  const unsigned char written[] = {0x00, 0x00, 0x05, 0x00, 0x05, 0x00, 0x00, 0x00,
                                   0x11, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00};
  EXPECT_EQ(v5(0x22).substr(0, sizeof written),
            Bytes(reinterpret_cast<const char*>(written), sizeof written));
}

TEST(DosAttribValues, EveryFormSambaWritesGivesItsBits) {
  struct Case {
    const char* what;
    Bytes value;
    std::uint8_t expected;
  };
  // Bits outside read-only, hidden and system drop out: 0x27 is 0x20 + 4 + 2 + 1, and 0x20 gives
  // nothing. Byte 4 is the low byte of the switch, so replacing it makes the switch disagree with
  // the version. Cutting at 14 bytes leaves only two of the four attribute bytes, which start at
  // offset 12.
  const Case cases[] = {
      {"text with its NUL", Bytes("0x22\0", 5), ATTR_HIDDEN},
      {"text without NUL", "0x27", ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM},
      {"text, capitals", "0X2F", ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM},
      {"text, archive only", Bytes("0x20\0", 5), 0},
      {"version 1", v1(0x26), ATTR_HIDDEN | ATTR_SYSTEM},
      {"version 2", v2(0x21), ATTR_READONLY},
      {"version 3", v3(0x22), ATTR_HIDDEN},
      {"version 3, read-only", v3(0x21), ATTR_READONLY},
      {"version 4", v4(0x24), ATTR_SYSTEM},
      {"version 4, read-only hidden", v4(0x23), ATTR_READONLY | ATTR_HIDDEN},
      {"version 5", v5(0x22), ATTR_HIDDEN},
      {"version 5, system", v5(0x24), ATTR_SYSTEM},
      {"version 5, read-only", v5(0x21), ATTR_READONLY},
      {"version 5, archive only", v5(0x20), 0},
      {"version 3 with a hex string", samba_blob(3, le32(1) + le32(4), "0x4"), ATTR_SYSTEM},
      {"version 3, attributes not valid", v3(0x22, 0x10), 0},
      {"switch differs from version", samba_blob(5, le32(0x11) + le32(0x22)).replace(4, 1, "\4"),
       0},
      {"unknown version", samba_blob(6, le32(0x11) + le32(0x22)), 0},
      {"cut short", v5(0x22).substr(0, 14), 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(c.value), c.expected) << c.what;
}

TEST(DosAttribValues, ClearingReadOnlyKeepsTheFormAndTheOtherBits) {
  struct Case {
    const char* what;
    Bytes before;
    Bytes after;  // empty: nothing to clear
  };
  // Only bit 0x01 may change: 0x2001 becomes 0x2000, so bits above the low byte survive too, and
  // text keeps its capitals and its NUL or lack of one.
  const Case cases[] = {
      {"text with its NUL", Bytes("0x23\0", 5), Bytes("0x22\0", 5)},
      {"text without NUL", "0x21", "0x20"},
      {"text, capitals", "0x2B", "0x2A"},
      {"text, not read-only", "0x22", ""},
      {"version 1", v1(0x27), v1(0x26)},
      {"version 2", v2(0x21), v2(0x20)},
      {"version 3", v3(0x23), v3(0x22)},
      {"version 4", v4(0x2001), v4(0x2000)},
      {"version 5", v5(0x25), v5(0x24)},
      {"version 5, not read-only", v5(0x20), ""},
      {"version 3, attributes not valid", v3(0x21, 0x10), ""},
  };
  for (const Case& c : cases) {
    // The call edits its argument in place, so it works on a copy. When it returns false, the
    // value must still equal `before`.
    Bytes value = c.before;
    EXPECT_EQ(dosattrib_clear_readonly(value), !c.after.empty()) << c.what;
    EXPECT_EQ(value, c.after.empty() ? c.before : c.after) << c.what;
  }
}

class DosAttribFiles : public DosFixture {
 protected:
  // Flags of 0 create the attribute or replace it.
  bool set(const std::string& name, const Bytes& value) {
    return setxattr(host(name).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
  }
  // A missing attribute and an empty one both come back as an empty string.
  Bytes get(const std::string& name) {
    std::vector<char> buffer(1024);
    ssize_t n = getxattr(host(name).c_str(), "user.DOSATTRIB", buffer.data(), buffer.size());
    return n < 0 ? Bytes() : Bytes(buffer.data(), static_cast<std::size_t>(n));
  }
  std::uint8_t attrib(const std::string& dos) {
    // Starts at a value no test expects, so an output left unset cannot pass for a file without
    // attributes.
    std::uint8_t a = 0xff;
    EXPECT_TRUE(dos_get_attrib(dos, a)) << dos;
    return a;
  }
};

TEST_F(DosAttribFiles, ReadOnlyInTheAttributesAloneCountsAndIsClearedByMakeWritable) {
  make_dir("s");
  make_file("s/ro5", "x");
  // The first write also probes for support. Once it has succeeded, failures on the later files
  // are real errors and are asserted.
  if (!set("s/ro5", v5(0x21)))
    GTEST_SKIP() << "the file system takes no user xattrs: " << std::strerror(errno);
  make_file("s/ro3", "x");
  ASSERT_TRUE(set("s/ro3", v3(0x23)));
  make_file("s/text", "x");
  ASSERT_TRUE(set("s/text", Bytes("0x21\0", 5)));
  make_file("s/both", "x");
  ASSERT_TRUE(set("s/both", v4(0x21)));
  // Must follow the write of the attribute: setting a user xattr needs write permission on the
  // file, which mode 0444 takes away.
  ASSERT_EQ(chmod(host("s/both").c_str(), 0444), 0);
  // The owner write bit stays set, as Samba leaves it.
  EXPECT_EQ(attrib("C:\\S\\RO5"), ATTR_READONLY);
  EXPECT_EQ(attrib("C:\\S\\RO3"), ATTR_READONLY | ATTR_HIDDEN);
  EXPECT_EQ(attrib("C:\\S\\TEXT"), ATTR_READONLY);
  EXPECT_EQ(attrib("C:\\S\\BOTH"), ATTR_READONLY);
  for (const char* name : {"C:\\S\\RO5", "C:\\S\\RO3", "C:\\S\\TEXT", "C:\\S\\BOTH"})
    dos_make_writable(name);
  EXPECT_EQ(attrib("C:\\S\\RO5"), 0);
  EXPECT_EQ(attrib("C:\\S\\RO3"), ATTR_HIDDEN) << "the other bits stay";
  EXPECT_EQ(attrib("C:\\S\\TEXT"), 0);
  EXPECT_EQ(attrib("C:\\S\\BOTH"), 0);
  // Compares the raw values, since reading the attributes back would not show a value rewritten in
  // another form.
  EXPECT_EQ(get("s/ro5"), v5(0x20));
  EXPECT_EQ(get("s/ro3"), v3(0x22));
  EXPECT_EQ(get("s/text"), Bytes("0x20\0", 5));
  EXPECT_EQ(get("s/both"), v4(0x20));
  struct stat st {};
  // This file was read-only in its mode as well, so the owner's write bit must be back.
  ASSERT_EQ(stat(host("s/both").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST_F(DosAttribFiles, HiddenAndSystemFromSambaKeepFilesOutOfTheListing) {
  make_dir("s");
  make_file("s/hidden", "x");
  if (!set("s/hidden", v5(0x22)))
    GTEST_SKIP() << "the file system takes no user xattrs: " << std::strerror(errno);
  make_file("s/system", "x");
  ASSERT_TRUE(set("s/system", v4(0x24)));
  make_file("s/plain", "x");
  ASSERT_TRUE(set("s/plain", v5(0x20)));
  // A mask of 0 asks for neither hidden nor system files. The plain file carries an attribute
  // value too, so it is the bits that hide a file, not the presence of the xattr.
  EXPECT_EQ(names("C:\\S\\*.*", 0), (Names{"plain"}));
  // Left out of the search, the files can still be queried by name.
  EXPECT_EQ(attrib("C:\\S\\HIDDEN"), ATTR_HIDDEN);
  EXPECT_EQ(attrib("C:\\S\\SYSTEM"), ATTR_SYSTEM);
}

}  // namespace
