#pragma once

namespace qm::kit {

/// Single-byte code pages an RTF file may name: 437, 850 and 1250-1258.
bool rtfCodePageSupported(int codePage);
/// The character a byte stands for in a code page; an unsupported code page reads as 1252.
char16_t rtfCodePageChar(int codePage, unsigned char byte);
/// The code page of a font's \fcharset; charsets we have no table for fall back to the document's.
int rtfCharsetCodePage(int charset, int documentCodePage);

} // namespace qm::kit
