#pragma once

#include <QString>

// Interlaced H.264 coded as field pictures, as most 1080i camcorders write
// it: each picture two fields, each field a packet of its own. No encoder
// at hand writes it (x264 codes interlaced video as frames only), so the
// fields are coded by x264 as pictures of half the height, one after the
// other, and their headers rewritten: the sequence's pictures made of field
// pairs, each slice a top or a bottom field, the two fields of a picture
// sharing its number. The field pairs go into MPEG-TS, 25 pictures a
// second, a field every 0.02 s.
class FieldCodedH264
{
public:
    // Writes `pictures` pictures of `width` x `height` (a multiple of 32
    // high) to `path`; false when the ffmpeg tool fails.
    static bool make(const QString &path, int pictures, int width, int height);
};
