// Base64 decoding (the standard RFC 4648 alphabet, "=" ends the data) of embedded raw data.
#pragma once

namespace reef {

// Decodes `inputLength` bytes of base64 text into a new buffer stored in *out, which the caller
// releases with free(). Returns the decoded length (possibly 0). On a decoding error, or when the
// buffer cannot be allocated, *out is null and the result is 0.
unsigned int base64Decode(const unsigned char* input, unsigned int inputLength, unsigned char** out);

// Decodes into `output`, which holds `outputCapacity` bytes; *outputLength receives the number of
// bytes written. Bytes outside the alphabet are skipped; decoding stops at the first "=". Returns the
// error count: 1 when the text ends with a lone symbol before "=" or the output would not fit, else 0.
int base64DecodeToBuffer(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                         unsigned int outputCapacity, unsigned int* outputLength);

}  // namespace reef
