// Every word whole, in every language, on the phone's pocket view (e2e/support/textFit.ts).
import { describeTextFit } from '../support/textFit';

describeTextFit(['pocket view 360 × 800']);
