// SwathBuffer: the ring of the last swaths of a swath stream, drawn as points
// with the newest fan outlined.  Records reuse their sounding storage.
#ifndef KV_SOUNDINGS_SWATHBUFFER_H
#define KV_SOUNDINGS_SWATHBUFFER_H

#include <array>
#include <cstddef>
#include <vector>

// One swath: its soundings and the vessel's position and attitude at the ping.
struct SwathRecord {
    std::vector<std::array<float, 3>> soundings;  // the first `count` are used
    int count = 0;
    float easting = 0, northing = 0, roll = 0, pitch = 0, heading = 0, heave = 0;
};

class SwathBuffer {
public:
    // n records (at least 1) drawn offset by position; prints the length on
    // the error stream.
    SwathBuffer(const float position[3], int n);
    // Copies the first count soundings and the six floats into the next
    // slot; the first swath lands in slot 1.  A negative count counts as 0.
    void AddSwath(const float (*soundings)[3], int count, float easting, float northing, float roll,
                  float pitch, float heading, float heave);
    // The soundings of every record written, plus the newest fan's outline,
    // unlit (lighting stays off after).
    void Draw() const;

    int Capacity() const { return static_cast<int>(records.size()); }
    int Head() const { return head; }
    bool Full() const { return full; }
    bool Empty() const { return !full && head == 0; }
    const SwathRecord& Slot(int i) const { return records[static_cast<size_t>(i)]; }
    const float* Offset() const { return offset; }

private:
    std::vector<SwathRecord> records;
    int head = 0;
    bool full = false;
    float offset[3];
};

#endif
