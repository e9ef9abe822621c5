// The colour look-up table: its entry list, the clut1.0 file, the 1-D
// texture with height-driven coordinate generation, and the editing
// operations of the colour-table editor.
#include "textures/Clut.h"
#include "core/NumberReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/InputMediator.h"
#include "core/Messages.h"

namespace {

// The built-in table: value, red, green, blue, alpha.
const struct {
    double value;
    uint8_t r, g, b, a;
} BuiltInTable[] = {
    {0, 100, 255, 255, 255},   {100, 160, 100, 160, 255}, {200, 50, 130, 180, 255},
    {300, 50, 160, 200, 255},  {400, 30, 200, 200, 255},  {500, 160, 250, 160, 255},
    {600, 230, 230, 40, 255},  {700, 255, 190, 40, 255},  {800, 255, 220, 220, 255},
    {900, 255, 160, 160, 255}, {1000, 255, 160, 60, 255},
};

}  // namespace

Clut::Clut() {
    kind = TEXTURE_CLUT;
    SetFileType("", 1, 0);
    CreateDefault();
}

Clut::~Clut() { FreeEntries(); }

void Clut::FreeEntries() {
    while (entries) {
        ClutEntry* next = entries->next;
        delete entries;
        entries = next;
    }
}

void Clut::StripLineEnd(char* line) {
    if (!line) return;
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == 10 || line[n - 1] == 12 || line[n - 1] == 13)) line[--n] = 0;
}

int Clut::Load() {
    const CNumbersScope cNumbers;  // the format is read with '.' whatever the locale
    if (OpenForLoad(nullptr)) return 1;
    Destroy();
    edited = false;
    char line[1000];
    if (!std::fgets(line, sizeof line, input)) {
        std::fprintf(stderr, "Load error, can't read file!\n");
        Messages::Refuse("", "is empty: a colour table begins with the line clut1.0");
        CloseInput();
        return 1;
    }
    StripLineEnd(line);
    if (!std::strstr(line, "clut1.0")) {
        std::fprintf(stderr, "Load error, header error!\n");
        Messages::Refuse("", "not a colour table: its first line is not clut1.0");
        CloseInput();
        return 1;
    }
    // The table ends at a line holding "done", or at the end of the file
    // with the entries read so far.  Entries are gathered first and linked
    // in one walk once sorted: inserting each in turn walks the list every
    // time, which froze the window for tens of seconds on a large table.
    std::vector<ClutEntry> read;
    bool closed = false;
    while (std::fgets(line, sizeof line, input)) {
        // Lines hold at most 999 characters: the rest of a longer one is no
        // line of its own.
        const bool whole = std::strchr(line, '\n') || std::feof(input);
        if (!whole)
            for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input)) {
            }
        if (std::strstr(line, "done")) {
            closed = true;
            break;
        }
        double value = 0;
        int r = 0, g = 0, b = 0, a = 0;
        // A line without a value and four components adds nothing.
        if (!whole || std::sscanf(line, "%lf %d %d %d %d", &value, &r, &g, &b, &a) != 5 ||
            !std::isfinite(value)) {
            StripLineEnd(line);
            if (line[std::strspn(line, " \t")])
            {
                std::fprintf(stderr, "Load warning, bad entry line skipped: %s%s\n", line, whole ? "" : " ...");
                Messages::Warn("", std::string("bad entry line skipped: ") + line + (whole ? "" : " ..."));
            }
            continue;
        }
        if (read.size() >= static_cast<size_t>(MaxEntries)) {
            std::fprintf(stderr, "Colour table %s holds more than %d entries: it is not loaded.\n",
                         GetFileName() ? GetFileName() : "", MaxEntries);
            Messages::Refuse("", "holds more than " + std::to_string(MaxEntries) + " entries: it is not loaded");
            CloseInput();
            return 1;
        }
        read.emplace_back(value, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                          static_cast<uint8_t>(a));
    }
    CloseInput();
    LinkSorted(read);
    UpdateRange();
    // A header alone is a file cut short; an empty table the editor
    // saved ends with "done".
    if (!entries && !closed) {
        std::fprintf(stderr, "Colour table %s holds no entries.\n", GetFileName() ? GetFileName() : "");
        Messages::Refuse("", "holds no entries: a colour table needs lines of a value and four colour components");
        return 1;
    }
    return 0;
}

int Clut::LoadOrCreateDefault() { return LoadFileOrDefault("default.clut", "Creating default clut"); }

int Clut::Save(const char* path) {
    if (OpenForSave(path)) return 1;
    FILE* out = GetOutput();
    std::fprintf(out, "clut1.0\n");
    for (ClutEntry* e = entries; e; e = e->next)
        std::fprintf(out, "%f %i %i %i %i\n", e->value, e->rgba[0], e->rgba[1], e->rgba[2], e->rgba[3]);
    std::fprintf(out, "done\n");
    if (std::ferror(out)) {
        CloseOutput(false);
        return 1;
    }
    return CloseOutput(true);
}

void Clut::CreateDefault() {
    for (const auto& row : BuiltInTable) {
        ClutEntry* entry = new (std::nothrow) ClutEntry(row.value, row.r, row.g, row.b, row.a);
        if (entry) Insert(entry);
    }
}

void Clut::Destroy() {
    FreeEntries();
    RenewTextureName();
}

void Clut::Print() {
    for (ClutEntry* e = entries; e; e = e->next)
        std::printf("%f %i %i %i %i\n", e->value, e->rgba[0], e->rgba[1], e->rgba[2], e->rgba[3]);
    std::fflush(stdout);
}

void Clut::Display() {
    if (!texels) return;
    glViewport(0, 0, imageWidth, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, imageWidth, 0, 100, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int row = 0; row < 100; ++row) {
        glRasterPos2i(0, row);
        glDrawPixels(imageWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
    }
}

// ---- the entry list ------------------------------------------------------

// Links entry in at link, the place of the first entry not below its value;
// a new entry replaces an old one of the same value.  Answers the link after
// it.
static ClutEntry** LinkAt(ClutEntry** link, ClutEntry* entry) {
    entry->next = *link;
    *link = entry;
    if (entry->next && entry->next->value == entry->value) {
        ClutEntry* old = entry->next;
        entry->next = old->next;
        delete old;
    }
    return &entry->next;
}

void Clut::Insert(ClutEntry* entry) {
    if (!entry) return;
    ClutEntry** link = &entries;
    while (*link && (*link)->value < entry->value) link = &(*link)->next;
    LinkAt(link, entry);
    UpdateRange();
}

bool Clut::Unlink(ClutEntry* entry) {
    for (ClutEntry** link = &entries; *link; link = &(*link)->next)
        if (*link == entry) {
            *link = entry->next;
            entry->next = nullptr;
            return true;
        }
    return false;
}

void Clut::Reinsert(ClutEntry* entry) {
    if (!entries || !entries->next) return;
    if (!Unlink(entry)) return;
    Insert(entry);
}

ClutEntry* Clut::Remove(ClutEntry* entry) {
    if (entries && entries->next && Unlink(entry)) delete entry;
    UpdateRange();
    return entries;
}

ClutEntry* Clut::FindEntryAtOrAbove(float v) const {
    ClutEntry* e = entries;
    if (!e || v <= e->value) return e;
    while (v > e->value && e->next) e = e->next;
    return e;
}

uint8_t Clut::Lookup(float v, int component) const {
    if (component < 0 || component > 3) return 0;
    ClutEntry* e = FindEntryAtOrAbove(v);
    return e ? e->rgba[component] : 0;
}

uint8_t Clut::InterpolatedComponent(float v, int k) const {
    if (k < 0 || k > 3 || !entries) return 0;
    ClutEntry* upper = entries;
    if (v <= upper->value) return upper->rgba[k];
    ClutEntry* lower = nullptr;
    while (v > upper->value && upper->next) {
        lower = upper;
        upper = upper->next;
    }
    if (!lower || !(v < upper->value)) return upper->rgba[k];
    double r = upper->value - lower->value;
    double above = (v - lower->value) / r;
    double below = (upper->value - v) / r;
    std::cerr << "Range: " << r << " ratio: " << above << ":" << below << "\t"
              << static_cast<int>(lower->rgba[k]) << ":" << static_cast<int>(upper->rgba[k]) << "\n";
    // Rounded once: two equal components blend to themselves (truncating
    // each term would lose one, 255 and 255 giving 254).
    const long blend = std::lround(above * upper->rgba[k] + below * lower->rgba[k]);
    return static_cast<uint8_t>(std::clamp(blend, 0L, 255L));
}

int Clut::EntryCount() const {
    int n = 0;
    for (ClutEntry* e = entries; e; e = e->next) ++n;
    return n;
}

const uint8_t* Clut::EntryColour(int i) const {
    if (i < 0) return nullptr;
    for (ClutEntry* e = entries; e; e = e->next, --i)
        if (i == 0) return e->rgba;
    return nullptr;
}

void Clut::UpdateRange() {
    float oldMin = minValue, oldMax = maxValue;
    if (entries) {
        ClutEntry* last = entries;
        while (last->next) last = last->next;
        minValue = static_cast<float>(entries->value);
        maxValue = static_cast<float>(last->value);
        range = maxValue - minValue;
    }
    if ((minValue != oldMin || maxValue != oldMax) && built) rangeChanged = true;
}

// ---- the texture ---------------------------------------------------------

int Clut::ChooseTextureWidth() {
    // Without a current context nothing can be asked, and a width of 1 kept
    // for the table's whole life would colour everything alike: take the
    // widest width, which every driver we run on accepts.
    if (!glGetString(GL_VERSION)) return 2048;
    for (int width = 2048; width > 1; width /= 2) {
        glTexImage1D(GL_PROXY_TEXTURE_1D, 0, GL_RGBA, width, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLint accepted = 0;
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &accepted);
        if (accepted != 0) return width;
    }
    return 1;
}

void Clut::FillTexels(int width) {
    if (width < 1) width = 1;
    if (!texels || width != textureWidth) {
        texels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * 4]);
        if (!texels) return;
    }
    textureWidth = width;
    textureHeight = 1;
    imageWidth = width;
    imageHeight = 1;
    uint8_t* t = texels.get();
    for (int i = 0; i < width; ++i, t += 4) {
        float v = width > 1 ? i * range / (width - 1) + minValue : minValue;
        for (int k = 0; k < 4; ++k) t[k] = Lookup(v, k);
    }
}

void Clut::Build() {
    if (!entries) return;
    FillTexels(texels ? textureWidth : ChooseTextureWidth());
    if (!texels) return;
    // A table first built where no context is current (values looked up
    // while loading, say) keeps its texels and uploads at its first binding.
    const bool haveContext = glGetString(GL_VERSION) != nullptr;
    if (!haveContext) {
        texScale = range != 0 ? 1.0 / range : 0.0;
        texOffset = range / (2.0 * textureWidth) + range - maxValue;
        return;
    }
    glBindTexture(GL_TEXTURE_1D, NameForBinding());
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, textureWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    // A table of one value colours every height with texel 0.
    texScale = range != 0 ? 1.0 / range : 0.0;
    texOffset = range / (2.0 * textureWidth) + range - maxValue;
    if (rangeChanged) {
        rangeChanged = false;
        WindowEventMediator().PostEvent(EventCode::TextureChanged(), reinterpret_cast<intptr_t>(this), 0);
    }
    built = 1;
}

void Clut::Bind() {
    if (!built) Build();
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, NameForBinding());
    glDisable(GL_TEXTURE_GEN_S);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void Clut::BindWithTexGen(const double geoRef[3], const float position[3]) {
    (void)position;
    if (!built) Build();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, NameForBinding());
    // s from the local z, scaled so that the world height runs over the table.
    static const GLfloat zPlane[4] = {0, 0, 1, 0};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, zPlane);
    PushTextureMatrix();
    glLoadIdentity();
    glScaled(texScale, 1, 1);
    glTranslated(texOffset + (geoRef ? geoRef[2] : 0.0), 0, 0);
    glMatrixMode(GL_MODELVIEW);
}

void Clut::Unbind() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_1D);
    RestoreTextureMatrix();
}

const uint8_t* Clut::TexelFor(float v) {
    if (!texels) Build();
    if (!texels || textureWidth < 1 || !std::isfinite(v)) return nullptr;
    if (range == 0) return texels.get();
    float index = (v - minValue) * textureWidth / range;
    // Truncation toward zero: a value less than a texel below minValue
    // still lands on texel 0, and maxValue itself on the last texel.
    if (!(index > -1.0f) || !(index < textureWidth + 1.0f)) return nullptr;
    int i = static_cast<int>(index);
    if (i == textureWidth) i = textureWidth - 1;
    return texels.get() + static_cast<size_t>(i) * 4;
}

// ---- editing operations --------------------------------------------------

void Clut::MapValues(const std::function<double(const ClutEntry*)>& map) {
    // Insert again from scratch: a negative or zero scale would otherwise
    // leave the values out of order or equal.
    ClutEntry* list = entries;
    entries = nullptr;
    while (list) {
        ClutEntry* next = list->next;
        list->value = map(list);
        list->next = nullptr;
        Insert(list);
        list = next;
    }
    UpdateRange();
}

void Clut::Rescale(float scale, float offset) {
    if (!std::isfinite(scale) || !std::isfinite(offset)) return;
    MapValues([scale, offset](const ClutEntry* e) { return scale * e->value + offset; });
    Build();
}

void Clut::MoveExtents(double newMinimum, double newMaximum) {
    if (SpreadValues(newMinimum, newMaximum)) Build();
}

bool Clut::SpreadValues(double newMinimum, double newMaximum) {
    if (!entries || !std::isfinite(newMinimum) || !std::isfinite(newMaximum)) return false;
    const ClutEntry* last = entries;
    while (last->next) last = last->next;
    const double low = entries->value, span = last->value - low;
    const double scale = span != 0 ? (newMaximum - newMinimum) / span : 0.0;
    // The ends are set, not computed: no rounding moves them.
    MapValues([=](const ClutEntry* e) {
        if (e == last && span != 0) return newMaximum;
        if (e->value == low) return newMinimum;
        return newMinimum + (e->value - low) * scale;
    });
    return true;
}

int Clut::RampLength(float end, float start, float step) {
    if (!std::isfinite(start) || !std::isfinite(end) || std::isnan(step)) return 0;
    int count = 1;
    for (float value = start; step > 0 && count <= MaxRampEntries; ++count) {
        const float next = value + step;
        if (!(next > value) || !(next <= end)) break;  // a step lost in rounding ends it too
        value = next;
    }
    return count;
}

void Clut::AddRamp(float end, float start, float step) {
    const int count = RampLength(end, start, step);
    if (count < 1 || count > MaxRampEntries) return;
    std::vector<ClutEntry*> ramp;
    float value = start;
    for (int i = 0; i < count; ++i, value += step) {
        ClutEntry* entry = new (std::nothrow) ClutEntry();
        if (!entry) break;
        entry->value = value;
        for (int k = 0; k < 4; ++k) entry->rgba[k] = InterpolatedComponent(value, k);
        if (i > 0) std::cerr << value << "\n";
        ramp.push_back(entry);
    }
    InsertAscending(ramp);
    Build();
}

// Merges entries of rising values into the table in one walk, each
// replacing an old entry of its value as Insert does; then the range once.
void Clut::InsertAscending(const std::vector<ClutEntry*>& rising) {
    ClutEntry** link = &entries;
    for (ClutEntry* entry : rising) {
        while (*link && (*link)->value < entry->value) link = &(*link)->next;
        link = LinkAt(link, entry);
    }
    UpdateRange();
}

// Sorts the entries read from a file and links them as the table (which
// Destroy left empty).  Of entries of equal value the one read last stays,
// as when each replaced the one before.
void Clut::LinkSorted(std::vector<ClutEntry>& read) {
    std::stable_sort(read.begin(), read.end(),
                     [](const ClutEntry& x, const ClutEntry& y) { return x.value < y.value; });
    std::vector<ClutEntry*> rising;
    rising.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        if (i + 1 < read.size() && read[i + 1].value == read[i].value) continue;
        ClutEntry* entry = new (std::nothrow) ClutEntry(read[i]);
        if (!entry) break;
        entry->next = nullptr;
        rising.push_back(entry);
    }
    InsertAscending(rising);
}

void Clut::ResetToSingle() {
    FreeEntries();
    ClutEntry* entry = new (std::nothrow) ClutEntry(0, 0, 0, 255, 255);
    if (entry) Insert(entry);
    UpdateRange();
    Build();
}

Clut* Clut::NewFitted(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0.0, high = 1.0;
    if (high < low) std::swap(low, high);
    if (high - low < 1e-3) high = low + 1.0;
    Clut* clut = new (std::nothrow) Clut();
    if (!clut) return nullptr;
    clut->SpreadValues(low, high);
    // A table's first colour is that of values at or below its first
    // value: outside the table.  Here that value is the object's own
    // deepest, which belongs to the lowest band, so it takes that band's
    // colour (else a sea at the grid's minimum shows the table's first
    // colour while a sea one metre higher shows the band's).
    ClutEntry* first = clut->entries;
    if (first && first->next) std::memcpy(first->rgba, first->next->rgba, sizeof first->rgba);
    return clut;
}
