// The HEIF module: HEIC/HEIF photos (from phones) through libheif, which Qt on Linux cannot read.
#include "shared/media_modules.h"

#include <libheif/heif.h>

namespace {

class Module : public media_modules::HeifModule {
 public:
  bool isHeif(const QByteArray &bytes) const override {
    // The file type box needs 12 bytes to reach its main brand: size, type and brand, 4 bytes
    // each.
    if (bytes.size() < 12) return false;
    // The type stands at the very start, so 64 bytes are enough, and the cap keeps the length
    // within int.
    const heif_filetype_result kind = heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                                          int(qMin<qsizetype>(bytes.size(), 64)));
    // An uncertain answer, or a kind libheif knows but cannot decode, counts as no.
    return kind == heif_filetype_yes_supported;
  }

  QImage decode(const QByteArray &bytes) const override {
    // Releases whatever has been obtained so far, image first and context last, at each early
    // return below.
    struct Context {
      heif_context *ctx = heif_context_alloc();
      heif_image_handle *handle = nullptr;
      heif_image *image = nullptr;
      ~Context() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        heif_context_free(ctx);
      }
    } c;
    if (!c.ctx) return {};
    // libheif reads straight from `bytes`, which must stay unchanged until the context is freed at
    // the end of this call.
    if (heif_context_read_from_memory_without_copy(c.ctx, bytes.constData(), size_t(bytes.size()), nullptr).code !=
        heif_error_Ok)
      return {};
    if (heif_context_get_primary_image_handle(c.ctx, &c.handle).code != heif_error_Ok) return {};
    // Interleaved RGBA has the byte order of Format_RGBA8888, so the plane can be wrapped without
    // conversion.
    if (heif_decode_image(c.handle, &c.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
      return {};
    // Rows may be padded beyond width * 4 bytes, so the image is built with the stride.
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(c.image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(c.image, heif_channel_interleaved);
    const int height = heif_image_get_height(c.image, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0) return {};
    // The wrapped plane belongs to libheif; copy before the image is released.
    return QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
  }
};

}  // namespace

extern "C" Q_DECL_EXPORT const media_modules::HeifModule *vemtorHeifModule() {
  static const Module module;
  return &module;
}
