// Writes the table of Shift-JIS (code page 932) characters that sjis.cc
// reads, from the host's iconv at build time: so every build of pick-sim,
// also the browser's, whose C library has no such converter, reads the
// same characters.
//
//   sjis_decode_table OUT.inc
#include <iconv.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

namespace {

// The one code point iconv gives for bytes, or 0 when they are no
// character (or more than one, or beyond the 16 bits of the table).
uint32_t decode(iconv_t converter, const char* bytes, size_t length) {
  char out[16];
  char* in = const_cast<char*>(bytes);
  size_t in_left = length;
  char* o = out;
  size_t out_left = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_left, &o, &out_left) == (size_t)-1 || in_left != 0 ||
      o - out != 4)
    return 0;
  const unsigned char* u = (const unsigned char*)out;
  uint32_t code = (uint32_t)u[0] << 24 | u[1] << 16 | u[2] << 8 | u[3];
  return code <= 0xFFFF ? code : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: sjis_decode_table OUT.inc\n", stderr);
    return 2;
  }
  iconv_t converter = iconv_open("UTF-32BE", "CP932");
  if (converter == (iconv_t)-1) {
    fputs("sjis_decode_table: the host's iconv has no CP932\n", stderr);
    return 1;
  }
  std::string text = "// Made by check/sjis_decode_table.cc from the host's iconv: code points\n"
                     "// of Shift-JIS (CP932), 0 for none.\n"
                     "// SJIS_SINGLE: the bytes 80h to FFh alone.\n"
                     "const uint16_t SJIS_SINGLE[128] = {\n";
  char number[16];
  for (int b = 0x80; b <= 0xFF; ++b) {
    char byte = (char)b;
    snprintf(number, sizeof number, "%u,%s", (unsigned)decode(converter, &byte, 1),
             b % 16 == 15 ? "\n" : "");
    text += number;
  }
  text += "};\n// SJIS_PAIR: a lead byte (81h to 9Fh, E0h to FCh) and any second byte.\n"
          "const uint16_t SJIS_PAIR[60][256] = {\n";
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead == 0xA0) lead = 0xE0;
    text += "{";
    for (int second = 0; second <= 0xFF; ++second) {
      char pair[2] = {(char)lead, (char)second};
      snprintf(number, sizeof number, "%u,%s", (unsigned)decode(converter, pair, 2),
               second % 16 == 15 ? "\n" : "");
      text += number;
    }
    text += "},\n";
  }
  text += "};\n";
  iconv_close(converter);
  FILE* f = fopen(argv[1], "wb");
  bool ok = f != nullptr && fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f != nullptr && fclose(f) != 0) ok = false;
  if (!ok) {
    fprintf(stderr, "sjis_decode_table: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
