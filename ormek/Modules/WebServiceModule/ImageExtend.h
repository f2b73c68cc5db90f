#pragma once
// Pictures from the web for image widgets (the players' head pictures of the views).
//
//   StartCoroutine(ImageExtend::DownloadImage(headImage, record.HeadImage));
#include <string>

#include "engine/core/Routine.h"

namespace engine {
class Image;
}

namespace ormek {

class ImageExtend {
public:
    // A routine for the caller's module scheduler: GETs URL as a PNG or JPEG picture and, on
    // success, gives IMAGE a sprite of the whole texture with its pivot at the lower-left
    // corner. On any failure it logs "DownloadImage err" followed by the request's error, and
    // the image keeps its picture. An image destroyed meanwhile is left alone.
    static engine::Routine DownloadImage(engine::Image* image, std::string url);
};

} // namespace ormek
