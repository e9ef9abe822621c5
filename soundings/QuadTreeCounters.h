// QuadTreeCounters: what a sounding quadtree has drawn, for tests and the
// scene's frame notes to read back.
#ifndef KV_SOUNDINGS_QUADTREECOUNTERS_H
#define KV_SOUNDINGS_QUADTREECOUNTERS_H

struct QuadTreeCounters {
    unsigned long levelDraws = 0;  // whole levels drawn
    int lastLevelDrawn = 0;        // the level of the last of them
    unsigned long rowDraws = 0;    // base rows drawn progressively
};

#endif
