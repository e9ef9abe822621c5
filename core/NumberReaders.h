// The one home of the readers of numbers written as text.  Each is named for
// what it accepts:
//  - commands take a whole word, decimal only, finite and in range, or
//    refuse it ("0x3", "inf", "nan", "1e400", " 5x", "" and "2abc" are no
//    such numbers);
//  - keyword files keep reading what stored files hold: the leading number
//    of a field as the C library reads it, or a whole field as one number.
// None depends on the locale: '.' is the decimal point everywhere.
#ifndef KV_CORE_NUMBERREADERS_H
#define KV_CORE_NUMBERREADERS_H

// ---- whole words: commands, and fields that must be one number ----------

// True, out := the value, when word is one decimal integer (optional sign,
// digits; blanks around it allowed) within [low, high]; false, out
// unchanged, for anything else.
bool ReadWholeNumber(const char* word, long long low, long long high, long long& out);
bool ReadWholeNumber(const char* word, int low, int high, int& out);
bool ReadWholeNumber(const char* word, long low, long high, long& out);

// True, out := the value, when word is one finite decimal number (optional
// sign, digits with an optional point, optional exponent; blanks around it
// allowed); false, out unchanged, for anything else, and for a number too
// large for a double.
bool ReadFiniteDecimal(const char* word, double& out);
// As ReadFiniteDecimal, and the value lies within [low, high].
bool ReadDecimalInRange(const char* word, double low, double high, double& out);

// A word read as an on/off flag: any whole number other than 0 is on; 0 and
// a word that is no whole number (of any size) are off.
bool ReadFlag(const char* word);

// ---- keyword values as the file formats specify them --------------------

// The leading decimal integer of a field (after blanks, an optional sign),
// held to the range of int; 0 when it has none.
int LeadingFileInteger(const char* field);
// The leading number of a field as the C library's atof reads it in the "C"
// locale (decimal, also hexadecimal and "inf"/"nan"); 0.0 when it has none.
double LeadingFileNumber(const char* field);
// True, out := the value, when the whole field is one finite number as
// LeadingFileNumber reads it; false, out unchanged, otherwise.
bool ReadFileNumber(const char* field, double& out);

// While one lives, this thread reads and writes numbers in the "C" locale,
// whatever LC_NUMERIC says: for the scan formats ("%f", "%lf") that some
// file formats are specified by.
class CNumbersScope {
public:
    CNumbersScope();
    ~CNumbersScope();
    CNumbersScope(const CNumbersScope&) = delete;
    CNumbersScope& operator=(const CNumbersScope&) = delete;

private:
    void* previous;  // the thread's locale_t before
};

#endif
