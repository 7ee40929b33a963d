#pragma once

// Life cycle of the XML library's parser. The library is initialised when the
// first parser object comes to life and cleaned up when the last one goes, so
// each program's main() holds one for its whole run. Everything else of the
// XML layer works without one too (the library initialises itself lazily);
// the object only pins the clean-up to the end of the program.
class ZXMLParser
{
public:
    ZXMLParser();
    ~ZXMLParser();
    ZXMLParser(const ZXMLParser&) = delete;
    ZXMLParser& operator=(const ZXMLParser&) = delete;

    // Number of parser objects alive in the process.
    static int LiveCount();
};
