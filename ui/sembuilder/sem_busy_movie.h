// The busy animation of the builder's status bar.
#pragma once
#include <QMovie>

// A new movie of the animation (not started), owned by parent.
QMovie *sem_busy_movie(QObject *parent);
