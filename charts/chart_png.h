#pragma once

#include <QByteArray>
#include <QImage>

namespace nocturo::charts {

// Picture as a PNG file: 8-bit RGB, each row filtered against the one above, deflated at zlib's
// level 3. A chart's flat areas compress as well as at the slower levels, and the file takes a
// third of the time Qt's writer takes (which tries every filter on every row). Empty when zlib
// fails.
QByteArray EncodePng(const QImage& Picture);

}  // namespace nocturo::charts
