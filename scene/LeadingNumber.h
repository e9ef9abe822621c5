// Numbers as commands give them: the leading decimal number of a word, and
// nothing else ("inf", "nan" and hexadecimal are not decimal numbers).
#ifndef KV_SCENE_LEADINGNUMBER_H
#define KV_SCENE_LEADINGNUMBER_H

// The leading decimal number of word (digits, an optional point and
// exponent, after an optional sign and blanks); 0.0 when it has none.  An
// exponent too large gives infinity, which callers check.
double LeadingDouble(const char* word);
// The leading decimal integer of word (optional sign, then digits), held
// to the range of int; 0 when it has none.
int LeadingInteger(const char* word);

#endif
