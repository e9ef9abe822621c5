// The 29 shared keywords of the data sets, as the opening of each class's
// keyword table (the classes list their own words after them).
#ifndef KV_GEODATA_GEODATAWORDS_H
#define KV_GEODATA_GEODATAWORDS_H

#define KV_GEODATA_SHARED_WORDS                                                                           \
    "PROJECT", "LOCAL_ORIGIN", "REVERSED_XY", "N_RECORDS", "N_COLUMNS", "XYZ", "XYZ_COLUMNS", "COLOR",     \
        "SIZE", "TEXT", "DEGRADATION", "NEW", "ATTRIBUTE", "AS_HEIGHT", "RGB_COLUMNS", "CODE", "TEXTURE", \
        "TEXTURE_COLUMNS", "RGB", "COLUMN", "COLUMNS", "PER_RECORD", "CONSTANT", "NONE", "ON", "OFF",     \
        "FRAGILE", "TRANSIENT", "NTH"

#endif
