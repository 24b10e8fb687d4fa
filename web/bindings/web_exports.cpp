// The functions the page's worker (web/page/nocturo-worker-body.js) and the Node test call, in
// C linkage: each takes a JSON request as UTF-8 text and gives its JSON answer, valid until the
// next call.
#include <emscripten.h>

#include <exception>
#include <string>

#include "web/bindings/web_session.h"

namespace {

std::string Answer;
nocturo::web::TSeriesStore Series;

// What a run tells of its progress goes to the module's onProgress, when the page gave one.
void ShowProgress(double Share) {
  EM_ASM(
      {
        if (Module['onProgress']) Module['onProgress']($0);
      },
      Share);
}

template <typename TCall>
const char* Answered(const char* Request, TCall Call) {
  try {
    Answer = Call(nocturo::web::TJson::parse(Request))
                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& Failure) {
    Answer = nocturo::web::TJson{{"failure", Failure.what()}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return Answer.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* nocturo_info() {
  return Answered("{}", [](const nocturo::web::TJson&) { return nocturo::web::PageInfo(); });
}

EMSCRIPTEN_KEEPALIVE const char* nocturo_scan(const char* Request) {
  return Answered(Request, nocturo::web::ScanRecording);
}

EMSCRIPTEN_KEEPALIVE const char* nocturo_run(const char* Request) {
  return Answered(Request, [](const nocturo::web::TJson& Parsed) {
    return nocturo::web::RunRequest(Parsed, Series, ShowProgress);
  });
}

// The chart series of the last run: where the doubles of one begin in the module's memory, and
// how many there are.
EMSCRIPTEN_KEEPALIVE const double* nocturo_series_data(int Index) {
  return Index >= 0 && static_cast<std::size_t>(Index) < Series.size() ? Series[Index].data()
                                                                       : nullptr;
}

EMSCRIPTEN_KEEPALIVE int nocturo_series_size(int Index) {
  return Index >= 0 && static_cast<std::size_t>(Index) < Series.size()
             ? static_cast<int>(Series[Index].size())
             : 0;
}

}  // extern "C"
