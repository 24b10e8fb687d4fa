#include "checks/detectability/random_streams.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nocturo {

namespace {

// The ziggurat's layers: X[i] is the right edge of layer i, Ratio[i] is X[i + 1] / X[i], the
// share of the layer certainly under the curve.
struct TZiggurat {
  static constexpr int kLayers = 256;
  static constexpr double kTailStart = 3.6541528853610088;
  static constexpr double kLayerArea = 4.92867323399e-3;
  std::array<double, kLayers + 1> X{};
  std::array<double, kLayers> Ratio{};
};

TZiggurat BuildZiggurat() {
  TZiggurat Z;
  constexpr int C = TZiggurat::kLayers;
  double F = std::exp(-0.5 * TZiggurat::kTailStart * TZiggurat::kTailStart);
  // Layer 0 is the base strip with the tail: a rectangle of the layers' area at height f(R).
  Z.X[0] = TZiggurat::kLayerArea / F;
  Z.X[1] = TZiggurat::kTailStart;
  for (int I = 2; I < C; ++I) {
    Z.X[I] = std::sqrt(-2 * std::log(TZiggurat::kLayerArea / Z.X[I - 1] + F));
    F = std::exp(-0.5 * Z.X[I] * Z.X[I]);
  }
  Z.X[C] = 0;
  for (int I = 0; I < C; ++I) Z.Ratio[I] = Z.X[I + 1] / Z.X[I];
  return Z;
}

const TZiggurat& Ziggurat() {
  static const TZiggurat Table = BuildZiggurat();
  return Table;
}

// The high 53 bits of a draw as a number in [-1, 1). They fit a signed integer, whose conversion
// is one instruction where an unsigned one is several.
inline double Abscissa(std::uint64_t Bits) {
  return static_cast<double>(static_cast<std::int64_t>(Bits >> 11)) * 0x1p-52 - 1.0;
}

// Beyond the last layer (Marsaglia's tail method).
double Tail(bool Negative, TPhiloxStream& Retries) {
  double X = 0;
  double Y = 0;
  do {
    X = std::log(Retries.Uniform()) / TZiggurat::kTailStart;
    Y = std::log(Retries.Uniform());
  } while (-2 * Y < X * X);
  return Negative ? X - TZiggurat::kTailStart : TZiggurat::kTailStart - X;
}

// One try of the ziggurat in Layer at abscissa U (in [-1, 1)); false when it fails. Retries gives
// the wedge's and the tail's further draws.
bool TryNormal(const TZiggurat& Z, unsigned Layer, double U, TPhiloxStream& Retries,
               double& Value) {
  if (std::fabs(U) < Z.Ratio[Layer]) {
    Value = U * Z.X[Layer];
    return true;
  }
  if (Layer == 0) {
    Value = Tail(U < 0, Retries);
    return true;
  }
  const double X = U * Z.X[Layer];
  const double Inner = std::exp(-0.5 * (Z.X[Layer] * Z.X[Layer] - X * X));
  const double Outer = std::exp(-0.5 * (Z.X[Layer + 1] * Z.X[Layer + 1] - X * X));
  Value = X;
  return Outer + Retries.Uniform() * (Inner - Outer) < 1.0;
}

// The first try's abscissa from a 32-bit half: its high 24 bits, as a number in [-1, 1).
inline double ShortAbscissa(std::uint32_t Half) {
  return static_cast<double>(static_cast<std::int32_t>(Half >> 8)) * 0x1p-23 - 1.0;
}

// The 32-bit half of Draws for number I: draw I / 2, its low half for an even I.
inline std::uint32_t HalfOf(const std::uint64_t* Draws, std::size_t I) {
  return static_cast<std::uint32_t>(Draws[I / 2] >> (I % 2 * 32));
}

// The first tries of the numbers [First, End); the numbers they do not settle are listed in
// Unsettled.
void FirstTriesPlain(const TZiggurat& Z, const std::uint64_t* Draws, double* Out, std::size_t First,
                     std::size_t End, std::vector<std::size_t>& Unsettled) {
  for (std::size_t I = First; I < End; ++I) {
    const std::uint32_t Half = HalfOf(Draws, I);
    const unsigned Layer = Half & 0xFFu;
    const double U = ShortAbscissa(Half);
    Out[I] = U * Z.X[Layer];
    if (!(std::fabs(U) < Z.Ratio[Layer])) Unsettled.push_back(I);
  }
}

void FillDrawsPlain(const TStreamId& Id, std::uint32_t FirstBlock, std::uint64_t* Out,
                    std::size_t Count) {
  TPhiloxStream Stream(Id, FirstBlock);
  for (std::size_t I = 0; I < Count; ++I) Out[I] = Stream.Next64();
}

#if defined(__x86_64__)
// Hi and Lo words of M × X in each of eight 32-bit lanes.
__attribute__((target("avx2"))) inline void MulHiLo(__m256i M, __m256i X, __m256i& Hi,
                                                    __m256i& Lo) {
  const __m256i Even = _mm256_mul_epu32(X, M);
  const __m256i Odd = _mm256_mul_epu32(_mm256_srli_epi64(X, 32), M);
  Lo = _mm256_blend_epi32(Even, _mm256_slli_epi64(Odd, 32), 0xAA);
  Hi = _mm256_blend_epi32(_mm256_srli_epi64(Even, 32), Odd, 0xAA);
}

// Philox-4x32-10 on eight consecutive blocks at a time, exactly as Random123 computes one.
// Returns the number of draws written (a multiple of 16).
__attribute__((target("avx2"))) std::size_t FillDrawsAvx2(const TStreamId& Id, std::uint64_t* Out,
                                                          std::size_t Count) {
  const __m256i M0 = _mm256_set1_epi32(static_cast<int>(PHILOX_M4x32_0));
  const __m256i M1 = _mm256_set1_epi32(static_cast<int>(PHILOX_M4x32_1));
  __m256i Keys0[10], Keys1[10];
  std::uint32_t K0 = static_cast<std::uint32_t>(Id.Seed),
                K1 = static_cast<std::uint32_t>(Id.Seed >> 32);
  for (int R = 0; R < 10; ++R) {
    Keys0[R] = _mm256_set1_epi32(static_cast<int>(K0));
    Keys1[R] = _mm256_set1_epi32(static_cast<int>(K1));
    K0 += PHILOX_W32_0;
    K1 += PHILOX_W32_1;
  }
  std::size_t Done = 0;
  for (std::uint32_t Block = 0; Done + 16 <= Count; Block += 8, Done += 16) {
    __m256i X0 = _mm256_set1_epi32(static_cast<int>(Id.Purpose));
    __m256i X1 = _mm256_set1_epi32(static_cast<int>(Id.Duration));
    __m256i X2 = _mm256_set1_epi32(static_cast<int>(Id.Trial));
    __m256i X3 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(Block)),
                                  _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int R = 0; R < 10; ++R) {
      __m256i Hi0, Lo0, Hi1, Lo1;
      MulHiLo(M0, X0, Hi0, Lo0);
      MulHiLo(M1, X2, Hi1, Lo1);
      X0 = _mm256_xor_si256(_mm256_xor_si256(Hi1, X1), Keys0[R]);
      X1 = Lo1;
      X2 = _mm256_xor_si256(_mm256_xor_si256(Hi0, X3), Keys1[R]);
      X3 = Lo0;
    }
    // Block b gives words 0,1 as draw 2b and words 2,3 as draw 2b + 1, word 0 high.
    const __m256i A = _mm256_unpacklo_epi32(X1, X0);  // draw 2b of blocks 0 1 | 4 5
    const __m256i B = _mm256_unpackhi_epi32(X1, X0);  // of blocks 2 3 | 6 7
    const __m256i C = _mm256_unpacklo_epi32(X3, X2);  // draw 2b + 1 of blocks 0 1 | 4 5
    const __m256i D = _mm256_unpackhi_epi32(X3, X2);
    const __m256i E = _mm256_unpacklo_epi64(A, C);  // blocks 0 | 4
    const __m256i F = _mm256_unpackhi_epi64(A, C);  // blocks 1 | 5
    const __m256i G = _mm256_unpacklo_epi64(B, D);  // blocks 2 | 6
    const __m256i H = _mm256_unpackhi_epi64(B, D);  // blocks 3 | 7
    auto* Target = reinterpret_cast<__m256i*>(Out + Done);
    _mm256_storeu_si256(Target, _mm256_permute2x128_si256(E, F, 0x20));
    _mm256_storeu_si256(Target + 1, _mm256_permute2x128_si256(G, H, 0x20));
    _mm256_storeu_si256(Target + 2, _mm256_permute2x128_si256(E, F, 0x31));
    _mm256_storeu_si256(Target + 3, _mm256_permute2x128_si256(G, H, 0x31));
  }
  return Done;
}

// FirstTriesPlain four numbers at a time, with the same arithmetic. Returns where it stopped.
__attribute__((target("avx2"))) std::size_t FirstTriesAvx2(const TZiggurat& Z,
                                                           const std::uint64_t* Draws, double* Out,
                                                           std::size_t Count,
                                                           std::vector<std::size_t>& Unsettled) {
  const __m128i LayerMask = _mm_set1_epi32(0xFF);
  const __m256d Scale = _mm256_set1_pd(0x1p-23);
  const __m256d One = _mm256_set1_pd(1.0);
  const __m256d Zero = _mm256_setzero_pd();
  const __m256d All = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  const __m256d NoSign = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  std::size_t I = 0;
  for (; I + 4 <= Count; I += 4) {
    // Draws I/2 and I/2 + 1 as four halves, low first: the numbers I … I + 3 (x86 is
    // little-endian).
    const __m128i Words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Draws + I / 2));
    const __m128i Layers = _mm_and_si128(Words, LayerMask);
    const __m256d U =
        _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_srli_epi32(Words, 8)), Scale), One);
    // The masked gathers start from zeros: the plain ones start from an undefined vector, which
    // GCC 12 warns of.
    const __m256d Edge = _mm256_mask_i32gather_pd(Zero, Z.X.data(), Layers, All, 8);
    const __m256d Ratio = _mm256_mask_i32gather_pd(Zero, Z.Ratio.data(), Layers, All, 8);
    _mm256_storeu_pd(Out + I, _mm256_mul_pd(U, Edge));
    const int Failed =
        _mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(U, NoSign), Ratio, _CMP_NLT_UQ));
    if (Failed != 0)
      for (int Lane = 0; Lane < 4; ++Lane)
        if (Failed >> Lane & 1) Unsettled.push_back(I + static_cast<std::size_t>(Lane));
  }
  return I;
}

bool HasAvx2() {
  static const bool Has = __builtin_cpu_supports("avx2");
  return Has;
}
#endif

}  // namespace

void FillDraws(const TStreamId& Id, std::uint64_t* Out, std::size_t Count) {
  std::size_t Done = 0;
#if defined(__x86_64__)
  if (HasAvx2()) Done = FillDrawsAvx2(Id, Out, Count);
#endif
  FillDrawsPlain(Id, static_cast<std::uint32_t>(Done / 2), Out + Done, Count - Done);
}

void FillNormals(const TStreamId& Id, double* Out, std::size_t Count, TNormalScratch& Scratch) {
  const TZiggurat& Z = Ziggurat();
  const std::size_t Draws = (Count + 1) / 2;
  if (Scratch.Draws.size() < Draws) Scratch.Draws.resize(Draws);
  FillDraws(Id, Scratch.Draws.data(), Draws);
  const std::uint64_t* const Words = Scratch.Draws.data();
  Scratch.Unsettled.clear();
  std::size_t Done = 0;
#if defined(__x86_64__)
  if (HasAvx2()) Done = FirstTriesAvx2(Z, Words, Out, Count, Scratch.Unsettled);
#endif
  FirstTriesPlain(Z, Words, Out, Done, Count, Scratch.Unsettled);
  TPhiloxStream Retries(Id, kDetRetryBlock);
  for (const std::size_t I : Scratch.Unsettled) {
    const std::uint32_t Half = HalfOf(Words, I);
    unsigned Layer = Half & 0xFFu;
    double U = ShortAbscissa(Half);
    while (!TryNormal(Z, Layer, U, Retries, Out[I])) {
      const std::uint64_t Draw = Retries.Next64();
      Layer = static_cast<unsigned>(Draw & 0xFFu);
      U = Abscissa(Draw);
    }
  }
}

}  // namespace nocturo
