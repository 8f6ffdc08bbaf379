// What a server sent for a firmware file is written only when it is an image the unit takes.

#include "TestSupport.h"

#include "firmware/ImageCheck.h"

using namespace orvex;

TEST (FirmwareImageCheck, DocumentsByTypeAndByTheirFirstBytes)
{
    struct TypeRow { const char* type; bool document; };
    const TypeRow types[] = {
        { "text/html", true }, { "TEXT/PLAIN; charset=utf-8", true }, { "application/json", true },
        { "application/problem+json", true }, { "application/xml", true }, { "application/xhtml+xml", true },
        { "image/svg+xml", true }, { " text/x-anything ", true },
        { "application/octet-stream", false }, { "", false }, { "application/x-binary", false },
    };

    for (auto& r : types)
        EXPECT_EQ (isDocumentType (r.type), r.document) << r.type;

    struct BodyRow { const char* name; juce::MemoryBlock body; bool document; };
    auto bytes = [] (std::initializer_list<int> b) { juce::MemoryBlock m; for (auto v : b) { auto c = (char) v; m.append (&c, 1); } return m; };
    auto text = [] (const char* s) { return juce::MemoryBlock (s, strlen (s)); };

    const BodyRow bodies[] = {
        { "a page", text ("<h1>Service temporarily unavailable</h1>"), true },
        { "a page after a byte order mark and blanks", text ("\xef\xbb\xbf \r\n\t<!DOCTYPE html><html>"), true },
        { "a JSON object", text ("{\"error\": \"quota\"}"), true },
        { "a JSON array", text ("\n  [1, 2, 3]"), true },
        { "an XML document", text ("<?xml version=\"1.0\"?><error/>"), true },
        { "an image opening with '<'", bytes ({ '<', 0x00, 0x13, 0xff, 0x80, 'a' }), false },
        { "an image opening with '{'", bytes ({ '{', 0x01, 0x02 }), false },
        { "an image opening with '['", bytes ({ '[', 'a', 'b', 0x7f }), false },
        { "binary", bytes ({ 0x1f, 0x8b, 0x08, 0x00 }), false },
        { "plain words", text ("hello <b>"), false },
        { "nothing", juce::MemoryBlock(), false },
    };

    for (auto& r : bodies)
        EXPECT_EQ (readsAsMarkupOrJson (r.body.getData(), r.body.getSize()), r.document) << r.name;
}

TEST (FirmwareImageCheck, OnlyAWholeImageOfASizeTheUnitTakesForItsModel)
{
    auto reply = [] (size_t size)
    {
        HttpReply r;
        r.outcome = HttpReply::Outcome::complete;
        r.status = 200;
        r.contentType = "application/octet-stream";
        r.framed = true;
        r.body.setSize (size);
        juce::Random (9).fillBitsRandomly (r.body.getData(), r.body.getSize());
        if (size > 0)
            static_cast<char*> (r.body.getData())[0] = 0x02;
        return r;
    };

    struct Row { const char* name; HttpReply reply; const char* file; int model; bool image; const char* why = ""; };
    std::vector<Row> rows;
    rows.push_back ({ "the good image", reply (3000), "zantor_m+_v1.2.bin", 156, true, "" });
    rows.push_back ({ "the smallest the unit takes", reply (512), "zantor_m+_v1.2.bin", 156, true, "" });
    rows.push_back ({ "the largest the unit takes", reply (63487), "zantor_m+_v1.2.bin", 156, true, "" });
    rows.push_back ({ "one byte too small", reply (511), "zantor_m+_v1.2.bin", 156, false, "too small to be firmware (511 bytes)" });
    rows.push_back ({ "empty", reply (0), "zantor_m+_v1.2.bin", 156, false, "too small to be firmware (0 bytes)" });
    rows.push_back ({ "one byte too large", reply (63488), "zantor_m+_v1.2.bin", 156, false, "larger than the unit takes (at most 63487 bytes)" });
    rows.push_back ({ "another model's file", reply (3000), "zantor_x+_v1.2.bin", 156, false, "zantor_x+_v1.2.bin is not firmware for this unit" });
    rows.push_back ({ "the name in capitals", reply (3000), " Zantor_M+_V1.2.BIN", 156, true, "" });
    { auto r = reply (3000); r.status = 203; rows.push_back ({ "status 203", r, "zantor_m+_v1.2.bin", 156, false, "status 203" }); }
    { auto r = reply (3000); r.outcome = HttpReply::Outcome::cutShort; rows.push_back ({ "cut short", r, "zantor_m+_v1.2.bin", 156, false, "cut short" }); }
    { auto r = reply (3000); r.contentType = "text/plain"; rows.push_back ({ "typed as text", r, "zantor_m+_v1.2.bin", 156, false, "a page or a document" }); }
    { auto r = reply (3000); r.framed = false; rows.push_back ({ "ended by the close", r, "zantor_m+_v1.2.bin", 156, true, "" }); }

    // What is not an image is refused with its reason, which the user is shown.
    for (auto& r : rows)
    {
        EXPECT_EQ (isFirmwareImage (r.reply, r.file, r.model), r.image) << r.name;
        const auto why = firmwareImageProblem (r.reply, r.file, r.model);
        EXPECT_EQ (why.isEmpty(), r.image) << r.name;
        EXPECT_TRUE (why.contains (r.why)) << r.name << ": " << why;
    }
}
