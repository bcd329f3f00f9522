// The built program's resource section, read from the .exe the way Windows reads it: icon
// groups, version information and manifest.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <windows.h>

namespace
{
#pragma pack(push, 2)
    // One entry of an RT_GROUP_ICON directory as it lies in the resource; the pack(2) above keeps
    // it at 14 bytes with no padding, so entries can be read straight out of the block, and id is
    // the name of the RT_ICON resource that holds the image.
    struct GroupIconEntry
    {
        BYTE width, height, colourCount, reserved;
        WORD planes, bitCount;
        DWORD bytesInResource;
        WORD id;
    };

    // Six-byte directory header; type 1 marks an icon directory and count gives how many
    // GroupIconEntry records follow it directly.
    struct GroupIconHeader
    {
        WORD reserved, type, count;
    };
#pragma pack(pop)

    /** The program, loaded as data only: nothing of it runs. */
    class ProgramResources
    {
    public:
        // Maps the program only for reading its resources, so none of its code runs; if loading
        // fails, module stays null and loaded() reports it.
        ProgramResources()
            : module (LoadLibraryExW (testing_support::programPath().toWideCharPointer(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
        ~ProgramResources() { if (module != nullptr) FreeLibrary (module); }

        // Every test ASSERTs this before any other call, since each member uses the handle.
        bool loaded() const { return module != nullptr; }

        // Returns an empty block when the type/name pair is absent, otherwise the resource bytes
        // with their size; FindResourceW takes the name before the type, the reverse of this
        // method's parameters.
        juce::MemoryBlock get (LPCWSTR type, LPCWSTR name) const
        {
            const auto info = FindResourceW (module, name, type);

            if (info == nullptr)
                return {};

            const auto data = LoadResource (module, info);
            return { LockResource (data), (size_t) SizeofResource (module, info) };
        }

        /** Every resource name of a type, as text ("#1" for a number). */
        juce::StringArray names (LPCWSTR type) const
        {
            juce::StringArray result;
            // The address of result is passed through the LONG_PTR argument and cast back in the
            // callback; integer ids become "#" plus the number, so they compare as text alongside
            // string names, and returning TRUE keeps the enumeration going.
            EnumResourceNamesW (module, type, [] (HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL
            {
                reinterpret_cast<juce::StringArray*> (list)->add (IS_INTRESOURCE (name) ? "#" + juce::String ((int) (ULONG_PTR) name)
                                                                                          : juce::String (name));
                return TRUE;
            }, (LONG_PTR) &result);
            return result;
        }

        /** Every resource type, as text ("#3" for RT_ICON). */
        juce::StringArray types() const
        {
            juce::StringArray result;
            // Uses the same "#" spelling as names(); predefined types are integer ids, so they can
            // be matched with typeText of the RT_ constants.
            EnumResourceTypesW (module, [] (HMODULE, LPWSTR type, LONG_PTR list) -> BOOL
            {
                reinterpret_cast<juce::StringArray*> (list)->add (IS_INTRESOURCE (type) ? "#" + juce::String ((int) (ULONG_PTR) type)
                                                                                          : juce::String (type));
                return TRUE;
            }, (LONG_PTR) &result);
            return result;
        }

    private:
        HMODULE module;
    };

    // Path of the committed PNG for one icon size under the source tree; for example, size 48
    // gives resources/icon/icon-48.png.
    juce::File committedIcon (int size)
    {
        return juce::File (KORVELA_SOURCE_DIR).getChildFile ("resources/icon/icon-" + juce::String (size) + ".png");
    }

    // Spells an integer type id the way types() reports it, so an RT_ constant can be compared
    // with the enumerated text.
    juce::String typeText (LPCWSTR type) { return "#" + juce::String ((int) (ULONG_PTR) type); }

    /** Compares a 32-bit icon image (a BITMAPINFOHEADER of twice the height, then the colour
        rows bottom-up in BGRA with straight alpha, then the mask) with a PNG file's pixels. */
    void expectSamePixels (const juce::MemoryBlock& image, const juce::File& png, int size)
    {
        // The size ASSERT comes before any header field is read, so a short block stops the test
        // instead of reading past its end.
        ASSERT_GE (image.getSize(), sizeof (BITMAPINFOHEADER));
        const auto* header = static_cast<const BITMAPINFOHEADER*> (image.getData());
        EXPECT_EQ (header->biWidth, size);
        // An icon bitmap header counts the colour rows and the mask rows together, so a 32-pixel
        // image reports a height of 64.
        EXPECT_EQ (header->biHeight, size * 2);
        EXPECT_EQ (header->biBitCount, 32);
        EXPECT_EQ (header->biCompression, (DWORD) BI_RGB);
        // The colour rows begin biSize bytes in and take size*size*4 bytes, for example 16*16*4 =
        // 1024 for the smallest icon; the mask that follows is not compared.
        ASSERT_GE (image.getSize(), header->biSize + (size_t) (size * size * 4));

        const auto expected = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (expected.isValid()) << png.getFullPathName();
        ASSERT_EQ (expected.getWidth(), size);

        const auto* bgra = static_cast<const uint8_t*> (image.getData()) + header->biSize;
        int differing = 0;

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                // Rows are stored bottom-up, so picture row y is stored row size-1-y; with size
                // 16, y 0 reads stored row 15.
                const auto* p = bgra + ((size - 1 - y) * size + x) * 4;
                // Premultiplied the way the image decoder stores a PNG pixel, so both sides
                // round alike.
                juce::PixelARGB pixel (p[3], p[2], p[1], p[0]);
                pixel.premultiply();
                // A one-pixel BitmapData at (x, y) exposes the PNG's pixel in the image's native
                // layout, so both sides are compared as packed ARGB.
                const juce::Image::BitmapData data (expected, x, y, 1, 1);

                if (pixel.getNativeARGB() != reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (0, 0))->getNativeARGB())
                    ++differing;
            }
        }

        // All mismatches are counted first, so a wrong image gives one message instead of a
        // failure per pixel.
        EXPECT_EQ (differing, 0) << "pixels that differ from " << png.getFileName();
    }

    /** A string of the version information's string table, or nullopt. */
    std::optional<juce::String> versionString (const juce::MemoryBlock& info, const juce::String& key)
    {
        void* value = nullptr;
        UINT length = 0;
        // 040904E4 joins language 0409 with code page 04E4, which is 1252 in decimal: the single
        // translation the version test requires.
        const auto path = "\\StringFileInfo\\040904E4\\" + key;

        // Either a failed query or a null value yields nullopt; the version test relies on this to
        // show that a key is absent.
        if (! VerQueryValueW (info.getData(), path.toWideCharPointer(), &value, &length) || value == nullptr)
            return std::nullopt;

        return juce::String (static_cast<const wchar_t*> (value));
    }
} // namespace

TEST (ProgramResources, HoldExactlyTheIconsTheVersionAndTheManifest)
{
    const ProgramResources program;
    ASSERT_TRUE (program.loaded()) << testing_support::programPath();

    // Natural sorting compares the numbers as numbers, so "#3" comes before "#14", "#16" and "#24"
    // (RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST), matching the order of the expected list.
    auto types = program.types();
    types.sortNatural();
    // Both lists are joined into one string, so a failure prints them whole and any extra or
    // missing resource type fails this line.
    EXPECT_EQ (types.joinIntoString (" "), (juce::StringArray { typeText (RT_ICON), typeText (RT_GROUP_ICON),
                                                               typeText (RT_VERSION), typeText (RT_MANIFEST) }.joinIntoString (" ")));

    auto groups = program.names (RT_GROUP_ICON);
    // Enumeration order is not relied on; an ascending sort puts IDI_ICON1 before IDI_ICON2.
    groups.sort (false);
    EXPECT_EQ (groups, (juce::StringArray { "IDI_ICON1", "IDI_ICON2" }));
    EXPECT_EQ (program.names (RT_VERSION), (juce::StringArray { "#1" }));
    EXPECT_EQ (program.names (RT_MANIFEST), (juce::StringArray { "#1" }));
}

TEST (ProgramResources, BothIconGroupsHoldTheFourCommittedImages)
{
    const ProgramResources program;
    ASSERT_TRUE (program.loaded());

    for (const auto* group : { L"IDI_ICON1", L"IDI_ICON2" })
    {
        SCOPED_TRACE (juce::String (group));
        const auto directory = program.get (RT_GROUP_ICON, group);
        // Entries are read straight from the block, so the size checks are ASSERTs that stop this
        // group before any entry is touched.
        ASSERT_GE (directory.getSize(), sizeof (GroupIconHeader));

        const auto* header = static_cast<const GroupIconHeader*> (directory.getData());
        EXPECT_EQ (header->type, 1);
        ASSERT_EQ (header->count, 4);
        // The directory must be exactly 6 + 4 * 14 = 62 bytes, a total that only holds with the
        // two-byte packing of the structs.
        ASSERT_EQ (directory.getSize(), sizeof (GroupIconHeader) + 4 * sizeof (GroupIconEntry));
        const auto* entries = reinterpret_cast<const GroupIconEntry*> (header + 1);

        // The entries must appear in this order, from the smallest size to the largest.
        const int sizes[] { 16, 32, 48, 256 };

        for (int i = 0; i < 4; ++i)
        {
            const auto size = sizes[i];
            const auto& entry = entries[i];
            SCOPED_TRACE (size);

            // `size & 0xff` keeps 16, 32 and 48 as they are and turns 256 into 0, the only value a
            // byte field can use for that size.
            EXPECT_EQ (entry.width, (BYTE) (size & 0xff));   // 0 stands for 256
            EXPECT_EQ (entry.height, (BYTE) (size & 0xff));
            EXPECT_EQ (entry.bitCount, 32);

            // The entry's id names the RT_ICON resource holding the image, and that resource's
            // size must equal the entry's bytesInResource.
            const auto image = program.get (RT_ICON, MAKEINTRESOURCEW (entry.id));
            ASSERT_EQ (image.getSize(), (size_t) entry.bytesInResource);

            // The 256-pixel image must match the committed PNG byte for byte; the smaller sizes
            // are bitmaps, compared pixel by pixel against their PNGs.
            if (size == 256)
            {
                juce::MemoryBlock committed;
                ASSERT_TRUE (committedIcon (256).loadFileAsData (committed));
                EXPECT_TRUE (image == committed) << "the 256-pixel image is the committed PNG file, byte for byte";
            }
            else
            {
                expectSamePixels (image, committedIcon (size), size);
            }
        }
    }
}

TEST (ProgramResources, VersionInformationNamesTheProgram)
{
    const auto path = testing_support::programPath();
    DWORD ignored = 0;
    // A size of zero means the file carries no version resource, so the test stops before
    // allocating a block.
    const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
    ASSERT_GT (size, 0u);

    juce::MemoryBlock info (size);
    ASSERT_TRUE (GetFileVersionInfoW (path.toWideCharPointer(), 0, size, info.getData()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE (VerQueryValueW (info.getData(), L"\\", reinterpret_cast<void**> (&fixed), &length));
    EXPECT_EQ (fixed->dwSignature, 0xfeef04bdu);
    // MAKELONG takes the low word first, so MAKELONG(0, 1) puts major 1 in the high word and minor
    // 0 in the low word; together with the next line this reads as 1.0.15.0.
    EXPECT_EQ (fixed->dwFileVersionMS, MAKELONG (0, 1));    // 1.0
    EXPECT_EQ (fixed->dwFileVersionLS, MAKELONG (0, 15));   // .15.0
    EXPECT_EQ (fixed->dwProductVersionMS, MAKELONG (0, 1));
    EXPECT_EQ (fixed->dwProductVersionLS, MAKELONG (0, 15));
    EXPECT_EQ (fixed->dwFileType, (DWORD) VFT_APP);

    // The translation table is a run of WORD pairs; length is given in bytes, so a length equal to
    // one Translation (4 bytes) means exactly one language.
    struct Translation { WORD language, codePage; };
    Translation* translations = nullptr;
    ASSERT_TRUE (VerQueryValueW (info.getData(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translations), &length));
    ASSERT_EQ (length, sizeof (Translation)) << "one language";
    EXPECT_EQ (translations->language, 0x0409);
    EXPECT_EQ (translations->codePage, 1252);

    const std::pair<const char*, const char*> strings[] {
        { "CompanyName", "Quendal" },
        { "FileDescription", "QIRO KORVELA" },
        { "ProductName", "QIRO KORVELA" },
        { "FileVersion", "1.0.15" },
        { "ProductVersion", "1.0.15" },
    };

    // value_or turns a missing key into visible placeholder text in the failure message, instead
    // of an empty string.
    for (const auto& [key, expected] : strings)
        EXPECT_EQ (versionString (info, key).value_or ("<missing>"), expected) << key;

    // Nothing beyond the five.
    for (const auto* other : { "LegalCopyright", "InternalName", "OriginalFilename", "Comments", "LegalTrademarks" })
        EXPECT_FALSE (versionString (info, other).has_value()) << other;
}

TEST (ProgramResources, ManifestAsksForTheCallersRightsAndCommonControlsSix)
{
    const ProgramResources program;
    ASSERT_TRUE (program.loaded());

    // The manifest is the resource named #1, the only manifest name the first test allows.
    const auto bytes = program.get (RT_MANIFEST, MAKEINTRESOURCEW (1));
    const auto xml = juce::parseXML (bytes.toString());
    // parseXML returns null for text it cannot parse; the raw manifest is printed so the failure
    // shows what was read.
    ASSERT_NE (xml, nullptr) << bytes.toString();
    EXPECT_TRUE (xml->hasTagName ("assembly"));

    // The walk stops at null as soon as any element on the path
    // trustInfo/security/requestedPrivileges/requestedExecutionLevel is missing, so one ASSERT
    // covers every level.
    const auto* level = xml->getChildByName ("trustInfo");
    for (const auto* step : { "security", "requestedPrivileges", "requestedExecutionLevel" })
        level = level != nullptr ? level->getChildByName (step) : nullptr;

    ASSERT_NE (level, nullptr);
    EXPECT_EQ (level->getStringAttribute ("level"), "asInvoker");
    EXPECT_EQ (level->getStringAttribute ("uiAccess"), "false");

    juce::StringArray dependencies;
    // A dependency adds "name version" only when both nested elements are present; the list must
    // then equal a single entry, so any extra dependency fails.
    for (const auto* dependency : xml->getChildWithTagNameIterator ("dependency"))
        if (const auto* assembly = dependency->getChildByName ("dependentAssembly"))
            if (const auto* identity = assembly->getChildByName ("assemblyIdentity"))
                dependencies.add (identity->getStringAttribute ("name") + " " + identity->getStringAttribute ("version"));

    EXPECT_EQ (dependencies, (juce::StringArray { "Microsoft.Windows.Common-Controls 6.0.0.0" }));
}
