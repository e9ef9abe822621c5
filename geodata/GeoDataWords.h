// The 29 shared keywords of the data sets, index name and word on one row:
// the opening of each class's keyword table (the classes list their own
// words after them, from SharedKeywordCount on).
#ifndef KV_GEODATA_GEODATAWORDS_H
#define KV_GEODATA_GEODATAWORDS_H

#include "core/KeywordTable.h"

#define KV_GEODATA_SHARED_KEYWORDS(ROW)       \
    ROW(KwProject, "PROJECT")                 \
    ROW(KwLocalOrigin, "LOCAL_ORIGIN")        \
    ROW(KwReversedXY, "REVERSED_XY")          \
    ROW(KwNRecords, "N_RECORDS")              \
    ROW(KwNColumns, "N_COLUMNS")              \
    ROW(KwXYZ, "XYZ")                         \
    ROW(KwXYZColumns, "XYZ_COLUMNS")          \
    ROW(KwColor, "COLOR")                     \
    ROW(KwSize, "SIZE")                       \
    ROW(KwText, "TEXT")                       \
    ROW(KwDegradation, "DEGRADATION")         \
    ROW(KwNew, "NEW")                         \
    ROW(KwAttribute, "ATTRIBUTE")             \
    ROW(KwAsHeight, "AS_HEIGHT")              \
    ROW(KwRGBColumns, "RGB_COLUMNS")          \
    ROW(KwCode, "CODE")                       \
    ROW(KwTexture, "TEXTURE")                 \
    ROW(KwTextureColumns, "TEXTURE_COLUMNS")  \
    ROW(KwRGB, "RGB")                         \
    ROW(KwColumn, "COLUMN")                   \
    ROW(KwColumns, "COLUMNS")                 \
    ROW(KwPerRecord, "PER_RECORD")            \
    ROW(KwConstant, "CONSTANT")               \
    ROW(KwNone, "NONE")                       \
    ROW(KwOn, "ON")                           \
    ROW(KwOff, "OFF")                         \
    ROW(KwFragile, "FRAGILE")                 \
    ROW(KwTransient, "TRANSIENT")             \
    ROW(KwNth, "NTH")

#endif
