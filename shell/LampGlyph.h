// LampGlyph: the small lamp-shaped solid that the direction indicator uses
// as its handle: a curved outer face with flat top, bottom and sides, open
// towards the indicator's centre.
#ifndef KV_SHELL_LAMPGLYPH_H
#define KV_SHELL_LAMPGLYPH_H

class LampGlyph {
public:
    // size: the radius of the inner face (the outer face is 1.12 times it).
    explicit LampGlyph(float size);

    // Draws the solid as triangle strips at the origin.
    void Draw() const;

private:
    float outer[6][3];
    float outerNormal[6][3];
    float innerUpper[3][3];
    float innerLower[3][3];
};

#endif
