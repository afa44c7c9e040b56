#include "core/errors.h"

QString errorText(const std::exception &error) {
  if (const auto *app = dynamic_cast<const AppError *>(&error)) return app->message();
  return QString::fromUtf8(error.what());
}

QString errorText(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return errorText(e);
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}
