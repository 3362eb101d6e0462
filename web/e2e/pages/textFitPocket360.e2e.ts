// Every word whole and every control in reach, in every language, on the phone's pocket view at 360 px (e2e/support/textFit.ts).
import { describeTextFit } from '../support/textFit';

describeTextFit(['pocket view 360 × 740']);
