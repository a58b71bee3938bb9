// Qt's core and painting headers, for the libraries built on Qt.
#pragma once
#include "Std.h"
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QString>
#include <QStringList>
