// What a server sent for a firmware file is written only when it is an image the unit takes.

#include "TestSupport.h"

#include "firmware/ImageCheck.h"

#include <cstring>

using namespace orvex;

namespace
{
    // The first block is taken by value, so the append changes a copy and the caller's block stays
    // as it was.
    juce::MemoryBlock joined (juce::MemoryBlock a, const juce::MemoryBlock& b)
    {
        a.append (b.getData(), b.getSize());
        return a;
    }
}

TEST (FirmwareImageCheck, DocumentsByTypeAndByTheirFirstBytes)
{
    struct TypeRow { const char* type; bool document; };
    // Upper case, blanks around the type and parameters after a semicolon make no difference, and
    // the endings "+json" and "+xml" count as documents. A missing type is not held against a
    // file.
    const TypeRow types[] = {
        { "text/html", true }, { "TEXT/PLAIN; charset=utf-8", true }, { "application/json", true },
        { "application/problem+json", true }, { "application/xml", true }, { "application/xhtml+xml", true },
        { "image/svg+xml", true }, { " text/x-anything ", true },
        { "application/octet-stream", false }, { "", false }, { "application/x-binary", false },
    };

    for (auto& r : types)
        EXPECT_EQ (isDocumentType (r.type), r.document) << r.type;

    struct BodyRow { const char* name; juce::MemoryBlock body; bool document; };
    // Takes ints so that values above 0x7f can be listed without narrowing errors, and keeps zero
    // bytes, which the strlen in the helper below would stop at.
    auto bytes = [] (std::initializer_list<int> b) { juce::MemoryBlock m; for (auto v : b) { auto c = (char) v; m.append (&c, 1); } return m; };
    auto text = [] (const char* s) { return juce::MemoryBlock (s, strlen (s)); };

    // The opening character alone does not decide: "<h1>" is a document, but '<' followed by 0x00
    // is not. The '[' row has letters after the bracket and is still binary because of its 0x7f.
    // Markup further in, as in "hello <b>", does not count for this check, while a byte order mark
    // and blanks in front are skipped.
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

// What a firmware image is not: text in a common encoding, markup anywhere in the first
// kilobyte. Images (random bytes, and bytes with runs of text in them) are neither.
TEST (FirmwareImageCheck, TextAndMarkupInAnyCommonEncoding)
{
    auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    // Writes each character as unitSize bytes after whatever m already holds, which is the byte
    // order mark or nothing. With two bytes a unit it makes no surrogate pairs, so the text must
    // stay within 16-bit characters; the rows pass plain ASCII.
    auto wide = [] (const juce::String& s, bool bigEnd, juce::MemoryBlock m, int unitSize)
    {
        for (auto p = s.toUTF32(); ! p.isEmpty(); ++p)
        {
            const auto c = (juce::uint32) *p;
            for (int i = 0; i < unitSize; ++i)
            {
                // For '4' (0x34) in two bytes, big end first shifts by 8 and then 0, giving 00 34;
                // little end first shifts by 0 and then 8, giving 34 00.
                const int shift = 8 * (bigEnd ? unitSize - 1 - i : i);
                const auto b = (char) ((c >> shift) & 0xff);
                m.append (&b, 1);
            }
        }
        return m;
    };
    // The fixed seed gives the same bytes on every run, so a row cannot pass once and fail the
    // next time.
    auto random = [] (size_t n) { juce::MemoryBlock m (n); juce::Random (3).fillBitsRandomly (m.getData(), n); return m; };
    auto withText = [&] (size_t n)
    {
        // An image holding the names of its screens: runs of text among binary bytes.
        auto m = random (n);
        // An array, not a pointer, so that sizeof counts the zeros between the names and the one
        // at the end, 47 bytes in all. Copied to offset 100, they need an image of at least 147
        // bytes.
        static const char names[] = "MACKIE CONTROL\0LOGIC PRO\0PRO TOOLS\0USER DEFINE";
        memcpy (static_cast<char*> (m.getData()) + 100, names, sizeof (names));
        return m;
    };
    // The literal is split after \xdf because the following 'e' would otherwise be read as another
    // hex digit. These bytes are not valid UTF-8, so the row passes only if single-byte text is
    // recognised too.
    const char* const latin1 = "Gr\xfc\xdf" "e aus K\xf6ln\n";
    const juce::String page ("<!DOCTYPE html><html><body>Not found</body></html>");
    const juce::String words = juce::String::repeatedString ("404 page not found\r\n", 20);
    const auto umlauts = juce::String::fromUTF8 ("Datei nicht gefunden: \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x80\x94 ");

    struct Row { const char* name; juce::MemoryBlock body; bool text, markup; };
    // The two answers are independent. A page behind 40 binary bytes is markup but not text; a
    // page behind 1024 letters is text, but its markup starts just past the part that is searched.
    // The marks are given with their lengths because the UTF-32 one contains zeros; it also begins
    // with the same two bytes as the little-end UTF-16 mark. In the control byte row, replace()
    // changes every "page", so each of the twenty lines holds one.
    const Row rows[] = {
        { "ASCII", text (words), true, false },
        { "UTF-8", text (umlauts + words), true, false },
        { "Latin-1", juce::MemoryBlock (latin1, strlen (latin1)), true, false },
        { "UTF-8 with its mark", text (juce::String::fromUTF8 ("\xef\xbb\xbf") + words), true, false },
        { "UTF-16, little end first, marked", wide (words, false, { "\xff\xfe", 2 }, 2), true, false },
        { "UTF-16, big end first, marked", wide (words, true, { "\xfe\xff", 2 }, 2), true, false },
        { "UTF-16 without a mark", wide (words, false, {}, 2), true, false },
        { "UTF-16, big end first, without a mark", wide (words, true, {}, 2), true, false },
        { "UTF-32, marked", wide (words, false, { "\xff\xfe\x00\x00", 4 }, 4), true, false },
        { "a page", text (page), true, true },
        { "a page in UTF-16", wide (page, false, { "\xff\xfe", 2 }, 2), true, true },
        { "a PHP warning, then a page", text ("PHP Warning:  Undefined index: fw in /srv/fw.php on line 3\n" + page), true, true },
        { "a page after binary bytes", joined (random (40), text (page)), false, true },
        { "a page after 1 KiB of text", text (juce::String::repeatedString ("x", 1024) + page), true, false },
        { "a random image", random (3000), false, false },
        { "an image with text in it", withText (3000), false, false },
        { "one control byte in the text", text (words.replace ("page", "pa" + juce::String::charToString (1) + "e")), false, false },
        { "nothing", juce::MemoryBlock(), false, false },
    };

    for (auto& r : rows)
    {
        EXPECT_EQ (readsAsText (r.body.getData(), r.body.getSize()), r.text) << r.name;
        EXPECT_EQ (holdsMarkup (r.body.getData(), r.body.getSize()), r.markup) << r.name;
    }
}

TEST (FirmwareImageCheck, OnlyAWholeImageOfASizeTheUnitTakesForItsModel)
{
    // Makes a reply that passes every check when its size is in range. The rows below change what
    // they test, so a refusal can be put down to that change.
    auto reply = [] (size_t size)
    {
        HttpReply r;
        r.outcome = HttpReply::Outcome::complete;
        r.status = 200;
        r.contentType = "application/octet-stream";
        r.framed = true;
        r.body.setSize (size);
        juce::Random (9).fillBitsRandomly (r.body.getData(), r.body.getSize());
        // A fixed control byte in front keeps the random body from opening like markup or JSON at
        // any size. An empty body has no first byte to set.
        if (size > 0)
            static_cast<char*> (r.body.getData())[0] = 0x02;
        return r;
    };

    // The last field is a piece of the expected reason, not the whole message, so the wording
    // around it may change.
    struct Row { const char* name; HttpReply reply; const char* file; int model; bool image; const char* why = ""; };
    // In the redirect rows the file name in the final address decides. Another version for the
    // same model is accepted, the other model's file is refused and named without its "?token=1",
    // and "download" is refused because it names no model. In the stalled row the reason comes
    // from the reply's own problem text.
    std::vector<Row> rows;
    rows.push_back ({ "the good image", reply (3000), "zantor_m+_v1.2.bin", 156, true, "" });
    // Both limits are inclusive: 512 and 63487 bytes pass, 511 and 63488 do not.
    rows.push_back ({ "the smallest the unit takes", reply (512), "zantor_m+_v1.2.bin", 156, true, "" });
    rows.push_back ({ "the largest the unit takes", reply (63487), "zantor_m+_v1.2.bin", 156, true, "" });
    rows.push_back ({ "one byte too small", reply (511), "zantor_m+_v1.2.bin", 156, false, "too small to be firmware (511 bytes)" });
    rows.push_back ({ "empty", reply (0), "zantor_m+_v1.2.bin", 156, false, "too small to be firmware (0 bytes)" });
    rows.push_back ({ "one byte too large", reply (63488), "zantor_m+_v1.2.bin", 156, false, "larger than the unit takes (at most 63487 bytes)" });
    // The body is as good as in the first row; only the file name does not fit model 156.
    rows.push_back ({ "another model's file", reply (3000), "zantor_x+_v1.2.bin", 156, false, "zantor_x+_v1.2.bin is not firmware for this unit" });
    rows.push_back ({ "the name in capitals", reply (3000), " Zantor_M+_V1.2.BIN", 156, true, "" });
    { auto r = reply (3000); r.status = 203; rows.push_back ({ "status 203", r, "zantor_m+_v1.2.bin", 156, false, "status 203" }); }
    { auto r = reply (3000); r.outcome = HttpReply::Outcome::cutShort; rows.push_back ({ "cut short", r, "zantor_m+_v1.2.bin", 156, false, "cut short" }); }
    { auto r = reply (3000); r.contentType = "text/plain"; rows.push_back ({ "typed as text", r, "zantor_m+_v1.2.bin", 156, false, "a page or a document" }); }
    // A body that ended with the connection: whole only when a compressed stream around it ended.
    { auto r = reply (3000); r.framed = false; rows.push_back ({ "ended by the close", r, "zantor_m+_v1.2.bin", 156, false, "did not say how long the file is" }); }
    { auto r = reply (3000); r.framed = false; r.streamEnded = true; rows.push_back ({ "ended by the close, its gzip stream whole", r, "zantor_m+_v1.2.bin", 156, true, "" }); }
    { auto r = reply (3000); r.contentTypes = 2; rows.push_back ({ "two types", r, "zantor_m+_v1.2.bin", 156, false, "more than one type" }); }
    { auto r = reply (3000); r.finalAddress = "https://fw.example/a/zantor_m+_v1.3.bin"; rows.push_back ({ "redirected to another M+ file", r, "zantor_m+_v1.2.bin", 156, true, "" }); }
    { auto r = reply (3000); r.finalAddress = "https://fw.example/zantor_x+_v1.0.bin?token=1"; rows.push_back ({ "redirected to the X+ file", r, "zantor_m+_v1.2.bin", 156, false, "sent the download on to zantor_x+_v1.0.bin" }); }
    { auto r = reply (3000); r.finalAddress = "https://fw.example/download"; rows.push_back ({ "redirected to a file of no model", r, "zantor_m+_v1.2.bin", 156, false, "sent the download on to download," }); }
    { auto r = reply (3000); r.outcome = HttpReply::Outcome::stalled; r.problem = "the transfer stalled: less than 100 bytes a second for 10 seconds"; rows.push_back ({ "stalled", r, "zantor_m+_v1.2.bin", 156, false, "stalled: less than 100 bytes" }); }
    { auto r = reply (3000); r.outcome = HttpReply::Outcome::damagedCoding; rows.push_back ({ "damaged", r, "zantor_m+_v1.2.bin", 156, false, "the compressed data is damaged" }); }
    { auto r = reply (3000); r.outcome = HttpReply::Outcome::tooLarge; rows.push_back ({ "too large", r, "zantor_m+_v1.2.bin", 156, false, "larger than the unit takes" }); }

    // What is not an image is refused with its reason, which the user is shown.
    for (auto& r : rows)
    {
        // The yes-or-no answer and the reason are checked against the same expectation, so they
        // cannot drift apart: the reason must be empty exactly when the image is accepted.
        EXPECT_EQ (isFirmwareImage (r.reply, r.file, r.model), r.image) << r.name;
        const auto why = firmwareImageProblem (r.reply, r.file, r.model);
        EXPECT_EQ (why.isEmpty(), r.image) << r.name;
        EXPECT_TRUE (why.contains (r.why)) << r.name << ": " << why;
    }
}
