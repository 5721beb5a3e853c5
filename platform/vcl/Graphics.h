// The picture framework stand-in: persistent objects, the picture base, canvases,
// bitmaps, the picture holder of a slot and the registry of picture kinds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Stream.h"
#include "platform/core/Types.h"
#include "platform/gdi/Gdi.h"

class TCanvas;
class TGraphic;

// What an object stores beyond plain values is declared to a filer as binary
// properties: the writer calls writeData for each that has data, the reader calls
// readData with a stream over exactly the bytes stored under the name.
class TFiler {
public:
    using TStreamProc = std::function<void(TStream&)>;
    virtual ~TFiler() = default;
    virtual void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                                      bool hasData) = 0;
};

// Root of copyable objects. CopyFrom(source) asks the source to CopyTo this one;
// both fail with the platform's assignment error when neither knows how.
class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual const char* ClassName() const { return "TPersistent"; }
    virtual void CopyTo(TPersistent& dest) const;
    // The stored-property declaration; the base stores nothing.
    virtual void DefineProperties(TFiler&) {}
    virtual void CopyFrom(const TPersistent* source);
};

enum class TProgressStage : std::uint8_t { psStarting = 0, psRunning = 1, psEnding = 2 };

using TProgressEvent = std::function<void(TPersistent* sender, TProgressStage stage, std::uint8_t percentDone,
                                          bool redrawNow, const TRect& r, const std::string& msg)>;
using TNotifyEvent = std::function<void(TPersistent* sender)>;

class TGraphic : public TPersistent {
public:
    const char* ClassName() const override { return "TGraphic"; }

    // Virtual constructor: a new, empty picture of the same class.
    virtual std::unique_ptr<TGraphic> NewInstance() const = 0;

    virtual void DrawPicture(TCanvas& canvas, const TRect& rect) = 0;
    virtual bool IsEmptyPicture() const = 0;
    virtual int PictureWidth() const = 0;
    virtual int PictureHeight() const = 0;
    virtual void SetPictureWidth(int value) = 0;
    virtual void SetPictureHeight(int value) = 0;
    virtual bool SameAs(const TGraphic* other) const { return other == this; }
    virtual HPALETTE QueryPicturePalette() { return 0; }
    virtual void ReplacePalette(HPALETTE) {}
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    void LoadFromNamedFile(const std::string& fileName);
    void SaveToNamedFile(const std::string& fileName);

    // A picture stores itself as the binary property "Data", read by ReadData and
    // written by WriteData; the base reads and writes the picture's own stream form.
    void DefineProperties(TFiler& filer) override;
    virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
    virtual void WriteData(TStream& stream) { SaveToStream(stream); }

    // Sets Modified, then calls OnChange with this picture.
    virtual void SignalChange(TPersistent* sender);
    void ReportProgress(TPersistent* sender, TProgressStage stage, std::uint8_t percent, bool redrawNow, const TRect& r,
                        const std::string& msg);

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;
    bool Modified = false;
    bool PaletteModified = false;
    bool Transparent = false;
};

enum class TPixelFormat : std::uint8_t { pfDevice, pf1bit, pf8bit, pf24bit, pf32bit };

// A drawing surface: a device context plus brush, copy mode and a change notice.
class TCanvas {
public:
    virtual ~TCanvas() = default;
    virtual HDC Handle() = 0;

    COLORREF BrushColor() const { return brushColor_; }
    void SetBrushColor(COLORREF c) { brushColor_ = c; }
    std::uint32_t CopyMode = SRCCOPY;

    void FillRect(const TRect& r);                                               // with the brush colour
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);  // StretchBlt with CopyMode
    void StretchDraw(const TRect& r, TGraphic& graphic);                         // graphic.DrawPicture
    virtual TRect ClipRect() = 0;

    void Changed() {
        if (OnChange) OnChange();
    }
    std::function<void()> OnChange;

private:
    COLORREF brushColor_ = 0xFFFFFF;
};

// Canvas over a display DC onto a surface (the form's backing store), for one control.
class TWindowCanvas : public TCanvas {
public:
    TWindowCanvas(const TSurface& surface, TPoint origin, const TRect& clip);
    ~TWindowCanvas() override;
    TWindowCanvas(const TWindowCanvas&) = delete;
    TWindowCanvas& operator=(const TWindowCanvas&) = delete;
    HDC Handle() override { return dc_; }
    TRect ClipRect() override;

private:
    HDC dc_ = 0;
    TRect clip_;
    TPoint origin_;
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    const char* ClassName() const override { return "TBitmap"; }
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TBitmap>(); }

    TCanvas& Canvas();  // memory DC with the bitmap (and its palette) selected
    HBITMAP Handle() const;
    HPALETTE Palette() const;           // the bitmap's own palette, or 0
    void SetPalette(HPALETTE palette);  // the bitmap takes ownership
    TPixelFormat PixelFormat() const;
    void SetPixelFormat(TPixelFormat format);  // converts pixels
    void SetWidth(int w);
    void SetHeight(int h);
    void SetSize(int w, int h);
    void Assign(const TBitmap* source);  // deep copy; nullptr empties
    // The bitmap's own storage of pixel row `row` (0 = top), laid out as the pixel format says:
    // 1 bit (MSB leftmost, 1 = white), 8-bit indices, 24-bit red-green-blue bytes, 32-bit COLORREF.
    // EInvalidGraphicOperation "Bereichsüberschreitung bei Zeilenindex" outside the rows.
    std::uint8_t* ScanLine(int row);

    void DrawPicture(TCanvas& canvas, const TRect& rect) override;  // stretch, opaque
    bool IsEmptyPicture() const override;
    int PictureWidth() const override;
    int PictureHeight() const override;
    void SetPictureWidth(int value) override { SetWidth(value); }
    void SetPictureHeight(int value) override { SetHeight(value); }
    HPALETTE QueryPicturePalette() override { return Palette(); }
    void LoadFromStream(TStream& stream) override;  // a BMP file (1, 4, 8, 24 or 32 bpp)
    void SaveToStream(TStream& stream) override;
    void CopyTo(TPersistent& dest) const override;
    void CopyFrom(const TPersistent* source) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The picture holder of a slot: keeps its own copy of whatever picture it is given.
class TPicture {
public:
    TPicture() = default;
    ~TPicture();
    // New picture of the same class through its virtual constructor, CopyFrom(source),
    // install the holder's callbacks, free the old picture, store, signal the change.
    void Assign(const TGraphic* source);
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphicOwned(std::unique_ptr<TGraphic> graphic);  // takes the picture as it is
    std::function<void()> OnChange;

    // Stored as "Data": the picture's class name (a length byte, then the name; empty
    // for none), then the picture's own data. Reading makes a picture of the named
    // registered class (EClassNotFound otherwise) and lets it read the rest.
    void DefineProperties(TFiler& filer, const std::string& prefix = {});
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

private:
    std::unique_ptr<TGraphic> graphic_;
};

// Registry of picture kinds by file extension and by clipboard format.
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
void RegisterFileFormat(const std::string& extension, const std::string& description, const std::string& className,
                        TGraphicFactory factory);
void RegisterClipboardFormatClass(std::uint16_t format, const std::string& className, TGraphicFactory factory);
void UnregisterGraphicClass(const std::string& className);
std::uint16_t RegisterClipboardFormatA(const std::string& name);
// Creates a picture for a file extension ("gif", any case), or nullptr.
std::unique_ptr<TGraphic> CreateGraphicForExtension(const std::string& extension);
std::unique_ptr<TGraphic> CreateGraphicForClipboardFormat(std::uint16_t format);
// Creates a picture of a registered class (by file format, clipboard format or as
// one of the platform's own: TBitmap, TJPEGImage), or nullptr.
std::unique_ptr<TGraphic> CreateGraphicForClassName(const std::string& className);
std::string FileFormatDescription(const std::string& extension);
