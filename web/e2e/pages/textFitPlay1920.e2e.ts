// Every word whole and every control in reach, in every language, on the browser play page at 1920 × 1080,
// with and without Larger text (e2e/support/textFit.ts).
import { describeTextFit } from '../support/textFit';

describeTextFit(['play page 1920 × 1080', 'play page 1920 × 1080 with Larger text']);
