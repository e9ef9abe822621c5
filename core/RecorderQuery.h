// RecorderQuery: whether the session recorder records or plays back, for
// those that pace themselves differently while it does (the idle interval of
// tools and playback, the idle call a scene file starts).  Tests answer for
// the recorder through Busy.
#ifndef KV_CORE_RECORDERQUERY_H
#define KV_CORE_RECORDERQUERY_H

class RecorderQuery {
public:
    // True while the recorder records or plays back (Busy's answer when it
    // is set); changes nothing.
    static bool Active();
    // Answers for the recorder when set (tests); null asks the recorder
    // itself.
    static bool (*Busy)();
};

#endif
