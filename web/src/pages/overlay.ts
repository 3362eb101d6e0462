// Page entry: overlay.html, the desktop strip window's page.
import { installErrorBoundary } from '../core/errorBoundary';
import { startStrip } from '../app/strip';

installErrorBoundary();
void startStrip();
