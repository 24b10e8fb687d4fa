// The delay as a straight-line function of the image line, through the three LEDs' points.
#include <cmath>

#include "checks/acquisition_delay/acquisition_delay.h"
#include "common/nocturo_error.h"
#include "common/number_forms.h"

namespace nocturo {

TRegLinResult LinearRegression(TAqdModule& Module, char LF, const std::vector<TRecRegLin>& Points) {
  if (Points.size() < 3)
    throw TNocturoError("The regression needs three LEDs; it was given " +
                        std::to_string(Points.size()) + ".");
  const double X0 = Points[0].StartingY, X1 = Points[1].StartingY, X2 = Points[2].StartingY;
  const double Y0 = Points[0].Mean, Y1 = Points[1].Mean, Y2 = Points[2].Mean;

  // Population forms; each sum is taken in point order and divided once it is complete.
  const double Mx = (X0 + X1 + X2) / 3;
  const double My = (Y0 + Y1 + Y2) / 3;
  const double Sx =
      std::sqrt(((X0 - Mx) * (X0 - Mx) + (X1 - Mx) * (X1 - Mx) + (X2 - Mx) * (X2 - Mx)) / 3);
  const double Sy =
      std::sqrt(((Y0 - My) * (Y0 - My) + (Y1 - My) * (Y1 - My) + (Y2 - My) * (Y2 - My)) / 3);
  const double Cov = ((Y0 - My) * (X0 - Mx) + (Y1 - My) * (X1 - Mx) + (Y2 - My) * (X2 - Mx)) / 3;

  TRegLinResult Result;
  Result.R = Cov / (Sx * Sy);
  // The square root times itself, not the variance it came from: the last bits can differ.
  Result.Slope = Cov / (Sx * Sx);
  Result.Intercept = My - Result.Slope * Mx;

  const std::string Break(1, LF);
  Module.RegLinText = "Linear regression results:" + Break + Break +
                      "Slope     = " + GeneralNumber(Result.Slope) + Break +
                      "Intercept = " + GeneralNumber(Result.Intercept) + Break +
                      "Coeff. R² = " + GeneralNumber(Result.R * Result.R);
  return Result;
}

}  // namespace nocturo
